/*
 * Counts the topic in lines from 0 and maps those numbers to window rows. The TMP file's position
 * is the base of it all: the depth of that stack is the number of the top line, and the functions
 * that work with line numbers start from topLineNumber. A line's text comes from the TMP file
 * above the window, from the ring, or from a scan of the Help file below the ring. Code that moves
 * the TMP position must put it back.
 */
#include "viewer/topic_lines.h"

#include <cstring>

#include "helpdata/popup_state.h"
#include "helpdata/topic_reader.h"
#include "helpdata/topic_scan.h"
#include "platform/dos.h"
#include "platform/scan_codes.h"
#include "viewer/extras_state.h"
#include "viewer/key_loop.h"
#include "viewer/screen_buffer.h"
#include "viewer/window.h"

namespace viewer {

namespace {
int helpFile() { return helpdata::fileHandle(helpdata::popupState().helpHandle); }
int tmpFile() { return helpdata::fileHandle(helpdata::popupState().tmpHandle); }

// The buffer must hold a terminating zero, because strchr has no bound of its own.
void asShown(char* text, int size) {
    rewriteHeadingMarkers(text, size);
    char* cr = std::strchr(text, CARRIAGE_RETURN);
    if (cr) *cr = '\0';
}
}  // namespace

int32_t topLineNumber() {
    if (tmpFile() <= 0) return 0;
    // A seek of 0 bytes from the current position moves nothing and only returns the position.
    // With three lines on the stack that is 3 * TOPIC_LINE_SIZE, so the top line is 3.
    const int32_t position = platform::dosSeek(tmpFile(), 0, platform::SeekOrigin::Current);
    return position < 0 ? 0 : position / helpformat::TOPIC_LINE_SIZE;
}

int shownRows() { return textBottomRow() - textTopRow() + 1; }
int shownColumns() { return textRightColumn() - textLeftColumn() + 1; }

void scrollToLine(int32_t number) {
    helpdata::PopupState& state = helpdata::popupState();
    ViewerState& viewer = viewerState();
    const uint8_t row = viewer.cursorRow;
    for (int32_t top = topLineNumber(); top < number; top++) {
        if (!helpdata::readTopicLines(helpFile(), state.ringTop, 1)) break;
        helpdata::ringForward();
    }
    for (int32_t top = topLineNumber(); top > number; top--) {
        // lineUp gets a cursor on the top row each time; the caller's row is put back after the
        // loop.
        viewer.cursorRow = textTopRow();
        lineUp(platform::SCAN_PGUP);
    }
    viewer.cursorRow = row;
}

bool shownLineText(int32_t number, char (&text)[helpformat::TOPIC_LINE_MAX_TEXT + 2]) {
    helpdata::PopupState& state = helpdata::popupState();
    const int32_t top = topLineNumber();
    if (number < 0) return false;
    if (number >= top + TEXT_ROWS) {
        // Below the ring: only a zoomed window shows such lines.
        if (number >= top + shownRows()) return false;
        helpdata::TopicScan scan;
        // The Help file stands behind the ring's bottom line, so the first line scanned has the
        // number top + TEXT_ROWS.
        helpdata::beginScan(scan, helpFile(), platform::dosSeek(helpFile(), 0, platform::SeekOrigin::Current),
                            top + TEXT_ROWS, true, state.topicEndRule);
        helpdata::ScannedLine line;
        bool found = false;
        while (!found && helpdata::nextLine(scan, line)) found = line.number == number;
        helpdata::finishScan(scan);
        if (found) std::memcpy(text, line.text, sizeof(text));
        return found;
    }
    if (number >= top) {
        // Slots count from 1 and wrap: with ringTop 5, the line four below the top is (4 + 4) % 7
        // + 1, slot 2.
        const int slot = (state.ringTop - 1 + int(number - top)) % TEXT_ROWS + 1;
        std::memcpy(text, helpdata::ringSlot(slot).text, sizeof(text) - 1);
    } else {
        // The position is the stack's depth, so it is kept and put back even when the read fails;
        // otherwise topLineNumber would change.
        const int32_t kept = platform::dosSeek(tmpFile(), 0, platform::SeekOrigin::Current);
        platform::dosSeek(tmpFile(), number * helpformat::TOPIC_LINE_SIZE, platform::SeekOrigin::Start);
        const bool read = platform::dosRead(tmpFile(), extrasAddress(READ_BUFFER_OFFSET),
                                            helpformat::TOPIC_LINE_SIZE) == helpformat::TOPIC_LINE_SIZE;
        platform::dosSeek(tmpFile(), kept, platform::SeekOrigin::Start);
        if (!read) return false;
        const auto* line = reinterpret_cast<const helpformat::TopicLine*>(
            extrasBytes(READ_BUFFER_OFFSET, helpformat::TOPIC_LINE_SIZE));
        std::memcpy(text, line->text, sizeof(text) - 1);
    }
    text[sizeof(text) - 1] = '\0';
    asShown(text, int(sizeof(text)));
    return true;
}

int32_t cursorLine() { return topLineNumber() + (viewerState().cursorRow - textTopRow()); }
int cursorTextColumn() { return viewerState().cursorColumn - textLeftColumn(); }

bool placeCursor(int32_t number, int column) {
    const int32_t row = number - topLineNumber();
    if (row < 0 || row >= shownRows()) return false;
    ViewerState& viewer = viewerState();
    viewer.cursorRow = uint8_t(textTopRow() + row);
    // A column past the right edge lands on the last one.
    viewer.cursorColumn = uint8_t(textLeftColumn() + (column < shownColumns() ? column : shownColumns() - 1));
    return true;
}

void paintText(int32_t number, int column, int length, uint8_t attribute) {
    const int32_t row = number - topLineNumber();
    if (row < 0 || row >= shownRows()) return;
    // The attribute is the byte after the cell's character, hence the + 1; what runs past the text
    // area is cut off.
    for (int i = column; i < column + length && i < shownColumns(); i++)
        screenPutByte(uint16_t(cellOffset(uint8_t(textTopRow() + row), uint8_t(textLeftColumn() + i)) + 1), attribute);
}

}  // namespace viewer
