/*
 * Shows help topics in the window and carries out the keys pressed on them. runViewer reads a
 * topic's first lines and calls keyLoop; choosing another topic leads to goToTopic, which places
 * the Help file and sets restartTopic, and runViewer then goes round again. Lines scrolled off the
 * top are taken back from the TMP file, so the Help file position, the TMP position and the line
 * ring have to move together. The handles and the ring are shared through PopupState, the cursor
 * through ViewerState.
 */
#include "viewer/key_loop.h"

#include <cstddef>

#include "helpdata/index_search.h"
#include "helpdata/popup_state.h"
#include "helpdata/topic_reader.h"
#include "helpdata/word_capture.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "platform/scan_codes.h"
#include "viewer/extras_state.h"
#include "viewer/index_browser.h"
#include "viewer/key_usage.h"
#include "viewer/later_keys.h"
#include "viewer/more_keys.h"
#include "viewer/screen_area.h"
#include "viewer/screen_keys.h"
#include "viewer/topic_history.h"
#include "viewer/window.h"
#include "viewer/zoom.h"

namespace viewer {

namespace {
constexpr int32_t TWO_RECORDS = 2 * helpformat::HDX_RECORD_SIZE;
constexpr char PLEASE_WAIT[] = "*****PLEASE WAIT*****";

int helpFile() { return helpdata::fileHandle(helpdata::popupState().helpHandle); }
int hdxFile() { return helpdata::fileHandle(helpdata::popupState().hdxHandle); }
int tmpFile() { return helpdata::fileHandle(helpdata::popupState().tmpHandle); }

// A TMP file exists once the first line has left the window (a failed
// creation leaves its failure value, which every call then refuses).
void rewindTmp() {
    if (tmpFile() != 0) platform::dosSeek(tmpFile(), 0, platform::SeekOrigin::Start);
}

// The entry chosen in the help index looked up: the topic picked from a
// text search is read from its record, any other key is searched.
bool lookUpChoice() {
    helpdata::PopupState& state = helpdata::popupState();
    ExtrasState& extras = extrasState();
    // Here 0 means that no record was picked. The field is set back to 0 below, or the next
    // ordinary key chosen would open this record again.
    if (extras.pickedRecord == 0) return helpdata::searchIndex() != 0;
    state.recordNumber = uint32_t(uint16_t(extras.pickedRecord));
    extras.pickedRecord = 0;
    // The record number is handed over through the popup state, so it must be set before this
    // call, and endRule is read only after it.
    helpdata::readIndexRecord();
    state.topicEndRule = state.record.endRule != 0 ? 1 : 0;
    return true;
}

// Chosen in the help index: look the entry up and show what the search
// read; false when the index was left without a choice.
bool chooseFromIndex(int16_t start, bool clickWhenMissing) {
    if (!browseIndex(start)) {
        drawLines();
        return false;
    }
    if (lookUpChoice() || !clickWhenMissing) {
        goToTopic();
        return true;
    }
    click();
    return false;
}
}  // namespace

bool stepBack(int handle, int32_t n) {
    if (handle == 0) return false;
    // Seeking 0 bytes from the current place asks for the position. From 100, going back 40 lands
    // on 60, going back 100 lands on the start, and going back 120 is refused.
    int32_t position = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    if (position < n) return false;
    platform::dosSeek(handle, position - n, platform::SeekOrigin::Start);
    return true;
}

void goToTopic() {
    // This comes first because the lines below move the Help file, empty the TMP stack and reset
    // the view, after which the old topic's place is gone.
    rememberTopicLeft();
    helpdata::PopupState& state = helpdata::popupState();
    platform::dosSeek(helpFile(), int32_t(uint32_t(state.record.topicOffset)), platform::SeekOrigin::Start);
    rewindTmp();
    // This only sets a flag: the new topic is read once keyLoop has returned to runViewer.
    viewerState().restartTopic = 1;
    resetView();
}

void lineUp(uint8_t key) {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    if (viewer.cursorRow > textTopRow()) {
        viewer.cursorRow--;
        return;
    }
    // The text scrolls only when the cursor is on the top row. With no TMP file, or none of its
    // lines left, the first line is already on show.
    if (!stepBack(tmpFile(), helpformat::TOPIC_LINE_SIZE)) {
        click();
        return;
    }
    helpdata::ringBack();
    // After ringBack the top slot still holds the window's bottom line. The Help file goes back by
    // that line's length, so that lineDown can read it again; this must happen before the read
    // below overwrites the slot.
    stepBack(helpFile(), state.lineRing[state.ringTop - 1].rawLength);
    platform::dosRead(tmpFile(),
                      helpdata::popupStateAddress(offsetof(helpdata::PopupState, lineRing) +
                                                  (state.ringTop - 1) * sizeof(helpformat::TopicLine)),
                      helpformat::TOPIC_LINE_SIZE);
    // The read moved the TMP position forward again. With three lines stacked, it goes from 3 to
    // 2, back to 3 by the read, and ends at 2, so the line taken back no longer counts.
    stepBack(tmpFile(), helpformat::TOPIC_LINE_SIZE);
    // pageUp redraws the whole window once after its steps, so drawing here would be wasted.
    if (key != platform::SCAN_PGUP) {
        scrollTextDown();
        drawLine(state.ringTop, posRow(workingTopLeft()));
    }
    // A line has dropped off the bottom, so there is text to read again and pageDown may go on.
    state.topicEnded = 0;
}

void lineDown(uint8_t key) {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    if (viewer.cursorRow < textBottomRow()) {
        viewer.cursorRow++;
        return;
    }
    // The new line goes into the slot of the top line, which is leaving the window. It is drawn
    // before ringForward, while ringTop still names that slot.
    if (helpdata::readTopicLines(helpFile(), state.ringTop, 1)) {
        if (key != platform::SCAN_PGDN) drawLine(state.ringTop, posRow(workingBottomRight()));
        helpdata::ringForward();
    } else {
        click();
    }
}

void cursorLeft() {
    ViewerState& viewer = viewerState();
    if (viewer.cursorColumn > textLeftColumn()) viewer.cursorColumn--;
    else click();
}

void cursorRight() {
    ViewerState& viewer = viewerState();
    if (viewer.cursorColumn < textRightColumn()) viewer.cursorColumn++;
    else click();
}

void pageDown() {
    ViewerState& viewer = viewerState();
    uint8_t row = viewer.cursorRow;
    // Steps go to the cursor first: four rows above the bottom, four of the 13 move the cursor and
    // nine scroll. The cursor row is put back afterwards.
    for (int step = 0; step < PAGE_STEPS && !helpdata::popupState().topicEnded; step++) lineDown(platform::SCAN_PGDN);
    drawLines();
    viewer.cursorRow = row;
}

void pageUp() {
    ViewerState& viewer = viewerState();
    uint8_t row = viewer.cursorRow;
    for (int step = 0; step < PAGE_STEPS; step++) lineUp(platform::SCAN_PGUP);
    drawLines();
    viewer.cursorRow = row;
}

void topicHome() {
    helpdata::PopupState& state = helpdata::popupState();
    platform::dosSeek(helpFile(), int32_t(uint32_t(state.topicStart)), platform::SeekOrigin::Start);
    // With the TMP file at its start stepBack refuses, so lineUp cannot go above the topic's first
    // line.
    rewindTmp();
    resetView();
    helpdata::readTopicLines(helpFile(), 1, TEXT_ROWS);
    state.scrolling = 1;
    drawLines();
}

// The end is found only by reading up to it, so the lines pass through the ring one at a time, as
// in lineDown, with the wait text on show meanwhile.
void topicEnd() {
    clearInterior(workingTopLeft(), workingBottomRight());
    areaWrite(workingTopLeft(), workingBottomRight(), PLEASE_WAIT);
    while (helpdata::readTopicLines(helpFile(), helpdata::popupState().ringTop, 1)) helpdata::ringForward();
    drawLines();
}

bool nextTopic() {
    // At the end of the HDX file the first attempt fails and the second reads from the start, so
    // the last topic is followed by the first. Both fail only when no whole record can be read.
    for (int attempt = 0; attempt < 2; attempt++) {
        // Only a whole record is one: the bytes of a cut-off record at the
        // end of the file would point into the middle of nowhere.
        if (platform::dosRead(hdxFile(), helpdata::popupStateAddress(offsetof(helpdata::PopupState, record)),
                              helpformat::HDX_RECORD_SIZE) == helpformat::HDX_RECORD_SIZE) {
            // The bytes must be restored before goToTopic takes the topic's offset from the
            // record.
            helpformat::restoreCtrlZBytes(helpdata::popupState().record);
            goToTopic();
            return true;
        }
        if (attempt == 0) platform::dosSeek(hdxFile(), 0, platform::SeekOrigin::Start);
    }
    return false;
}

bool priorTopic() {
    int32_t position = platform::dosSeek(hdxFile(), 0, platform::SeekOrigin::Current);
    // The position lies just past the current record, so the one before it starts two records
    // back: after the fifth record, going back two leads to the fourth. Near the start of the file
    // the first record is read.
    platform::dosSeek(hdxFile(), position > TWO_RECORDS ? position - TWO_RECORDS : 0, platform::SeekOrigin::Start);
    return nextTopic();
}

bool helpOnWord() {
    ViewerState& viewer = viewerState();
    int start = helpdata::findWordStart(viewer.cursorRow, viewer.cursorColumn);
    // Without a word at the cursor the index opens at record 1; a word the search does not find
    // opens it at the record number held in the popup state.
    if (start == -1) return chooseFromIndex(1, true);
    if (!helpdata::copyScreenWord(viewer.cursorRow, start)) {
        click();
        return false;
    }
    if (helpdata::searchIndex()) {
        goToTopic();
        return true;
    }
    return chooseFromIndex(int16_t(int32_t(helpdata::popupState().recordNumber)), true);
}

void keyLoop() {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    if (state.indexStart != 0) {
        const bool chosen = browseIndex(int16_t(uint16_t(state.indexStart)));
        // Cleared so that the next round of runViewer shows a topic and does not open the index
        // again.
        state.indexStart = 0;
        if (!chosen) {
            closeWindow();
            return;
        }
        lookUpChoice();
        goToTopic();
        return;
    }

    startTopicKeys();
    bool leave = false;
    while (!leave) {
        setCursor(viewer.cursorRow, viewer.cursorColumn);
        const uint16_t keystroke = waitKey();
        const uint8_t key = platform::scanCodeOf(keystroke);
        // Open boxes are taken down before the key acts, so that it works on the viewer's own
        // screen.
        if (viewer.keyUsageOpen) closeKeyUsage();
        closeMoreKeys();
        // A keystroke without a scan code leaves the window as it stands.
        leave = key == 0;
        // The zoomed window scrolls by the rows it shows.
        const bool zoom = zoomed();

        if (key == platform::SCAN_UP) lineUp(platform::SCAN_UP);
        if (key == platform::SCAN_DOWN) {
            if (zoom) zoomedLineDown();
            else lineDown(platform::SCAN_DOWN);
        }
        if (key == platform::SCAN_LEFT) cursorLeft();
        if (key == platform::SCAN_RIGHT) cursorRight();
        if (key == platform::SCAN_PGDN) {
            if (zoom) zoomedPageDown();
            else pageDown();
        }
        if (key == platform::SCAN_PGUP) {
            if (zoom) zoomedPageUp();
            else pageUp();
        }
        if (key == platform::SCAN_HOME) topicHome();
        if (key == platform::SCAN_END) {
            if (zoom) zoomedEnd();
            else topicEnd();
        }
        if (key == platform::SCAN_ESC) {
            unzoom();
            closeWindow();
            leave = true;
        }
        // Unlike Esc, F1 does not close the window: the text stays on the screen and the cursor
        // returns to the application's place.
        if (key == platform::SCAN_F1) {
            ScreenPos saved = state.savedCursor;
            setCursor(posRow(saved), posColumn(saved));
            leave = true;
        }
        if (key == platform::SCAN_F7) leave = priorTopic();
        if (key == platform::SCAN_F8) leave = nextTopic();
        if (key == platform::SCAN_F10) openKeyUsage();
        if (key == platform::SCAN_ENTER) leave = helpOnWord();
        if (key == platform::SCAN_SLASH) leave = chooseFromIndex(1, false);
        if (!leave) actOnLaterKey(keystroke);
    }
    if (viewer.keyUsageOpen) closeKeyUsage();
    closeMoreKeys();
}

void runViewer(int helpHandle) {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    ExtrasState& extras = extrasState();
    // The extras outlast a run, and F1 leaves without unzooming, so the last run's state is
    // cleared here.
    extras.zoomed = 0;
    extras.moreKeysOpen = 0;
    extras.findOnOpen = 0;
    extras.findText[0] = '\0';
    extras.findLength = 0;
    resetHistory();
    openWindow();
    resetView();
    do {
        viewer.restartTopic = 0;
        // The Help file stands at the topic's start, put there by the caller in the first round
        // and by goToTopic later. topicHome returns to this offset.
        state.topicStart = uint32_t(platform::dosSeek(helpHandle, 0, platform::SeekOrigin::Current));
        helpdata::readTopicLines(helpHandle, 1, TEXT_ROWS);
        state.scrolling = 1;
        if (state.indexStart == 0) drawLines();
        keyLoop();
    } while (viewer.restartTopic);
}

void runViewerAtIndex(int16_t recordNumber) {
    // An indexStart of 0 means that no index is to be opened, so record 0 is replaced by 1.
    helpdata::popupState().indexStart = uint16_t(recordNumber == 0 ? 1 : recordNumber);
    runViewer(helpdata::fileHandle(helpdata::popupState().helpHandle));
}

}  // namespace viewer
