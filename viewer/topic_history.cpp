/*
 * Keeps the topics visited in an array, where historyPosition is the slot of the topic on show.
 * Slots below it lead back, and those above it, up to historyCount, lead forward. The shown
 * topic's own slot is filled only on leaving it, so its view is current. A jump needs
 * rememberTopicLeft while the old topic's state still stands and noteTopicShown once the new one
 * is chosen.
 */
#include "viewer/topic_history.h"

#include <cstring>

#include "helpdata/popup_state.h"
#include "helpdata/topic_reader.h"
#include "platform/dos.h"
#include "viewer/extras_state.h"
#include "viewer/key_loop.h"
#include "viewer/topic_lines.h"
#include "viewer/window.h"

namespace viewer {

namespace {
int helpFile() { return helpdata::fileHandle(helpdata::popupState().helpHandle); }
int hdxFile() { return helpdata::fileHandle(helpdata::popupState().hdxHandle); }
int tmpFile() { return helpdata::fileHandle(helpdata::popupState().tmpHandle); }

// The cursor is kept relative to the text area's corner, so the entry still applies when the
// window has changed its size or place.
HistoryEntry currentView() {
    const helpdata::PopupState& state = helpdata::popupState();
    const ViewerState& viewer = viewerState();
    HistoryEntry entry{};
    entry.topicStart = state.topicStart;
    entry.hdxOffset = extrasState().shownHdxOffset;
    entry.topLine = uint32_t(topLineNumber());
    entry.endRule = extrasState().shownEndRule;
    entry.cursorRow = uint8_t(viewer.cursorRow - textTopRow());
    entry.cursorColumn = uint8_t(viewer.cursorColumn - textLeftColumn());
    return entry;
}

// The topic read again from its start to the entry's top line, as the
// keys that scrolled it did, and drawn.
void showEntry(const HistoryEntry& entry) {
    helpdata::PopupState& state = helpdata::popupState();
    ExtrasState& extras = extrasState();
    const int32_t start = int32_t(uint32_t(entry.topicStart));
    // The files are positioned and the topic's start and end rule set before readTopicLines runs,
    // as the read depends on where the topic begins and ends.
    platform::dosSeek(helpFile(), start, platform::SeekOrigin::Start);
    if (tmpFile() != 0) platform::dosSeek(tmpFile(), 0, platform::SeekOrigin::Start);
    platform::dosSeek(hdxFile(), int32_t(uint32_t(entry.hdxOffset)), platform::SeekOrigin::Start);
    extras.shownHdxOffset = entry.hdxOffset;
    extras.shownEndRule = entry.endRule;
    extras.matchShown = 0;
    state.topicStart = uint32_t(start);
    state.topicEndRule = entry.endRule;
    resetView();
    helpdata::readTopicLines(helpFile(), 1, TEXT_ROWS);
    state.scrolling = 1;
    scrollToLine(int32_t(uint32_t(entry.topLine)));
    drawLines();
    ViewerState& viewer = viewerState();
    const int rows = shownRows();
    const int columns = shownColumns();
    // A window smaller than the one left holds the cursor at its last row or column: a stored row
    // 15 with 9 rows shown becomes 8.
    viewer.cursorRow = uint8_t(textTopRow() + (entry.cursorRow < rows ? entry.cursorRow : rows - 1));
    viewer.cursorColumn = uint8_t(textLeftColumn() + (entry.cursorColumn < columns ? entry.cursorColumn : columns - 1));
}
}  // namespace

void resetHistory() {
    ExtrasState& extras = extrasState();
    extras.historyCount = 0;
    extras.historyPosition = 0;
    // With no topic shown, the first jump stores nothing and goBack and goForward refuse.
    extras.topicShown = 0;
}

// After jumps from A to B to C the slots hold A and B, and the position is 2. Going back to B and
// jumping to D stores B in slot 1 again and sets the count to 2, which drops C.
void rememberTopicLeft() {
    ExtrasState& extras = extrasState();
    if (!extras.topicShown) return;
    if (extras.historyPosition + 1 >= HISTORY_ENTRIES) {
        // Full: the oldest topic goes.
        std::memmove(&extras.history[0], &extras.history[1], sizeof(HistoryEntry) * (HISTORY_ENTRIES - 1));
        // The position never passes the last slot, so goBack has a slot left to store the topic on
        // show.
        extras.historyPosition--;
    }
    extras.history[extras.historyPosition] = currentView();
    extras.historyPosition++;
    extras.historyCount = extras.historyPosition;
}

void noteTopicShown() {
    ExtrasState& extras = extrasState();
    // A seek by 0 from the current position only reads it, so this must run before anything else
    // moves the HDX file.
    extras.shownHdxOffset = uint32_t(platform::dosSeek(hdxFile(), 0, platform::SeekOrigin::Current));
    extras.shownEndRule = helpdata::popupState().topicEndRule;
    extras.topicShown = 1;
}

bool goBack() {
    ExtrasState& extras = extrasState();
    if (!extras.topicShown || extras.historyPosition == 0) return false;
    extras.history[extras.historyPosition] = currentView();
    // Stepping back from the newest topic counts its slot in, which lets goForward reach it.
    // Further back the count already covers the slot and stays.
    if (extras.historyCount < extras.historyPosition + 1) extras.historyCount = uint8_t(extras.historyPosition + 1);
    extras.historyPosition--;
    showEntry(extras.history[extras.historyPosition]);
    return true;
}

bool goForward() {
    ExtrasState& extras = extrasState();
    if (!extras.topicShown || extras.historyPosition + 1 >= extras.historyCount) return false;
    // Stored again before moving, so scrolling done since the topic was reached is kept.
    extras.history[extras.historyPosition] = currentView();
    extras.historyPosition++;
    showEntry(extras.history[extras.historyPosition]);
    return true;
}

}  // namespace viewer
