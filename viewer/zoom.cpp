/*
 * Switches between the half window and one that fills the screen, and scrolls the latter. Zooming
 * replaces the corners in the PopupState, so the ordinary drawing code then works on the larger
 * area, while ExtrasState keeps the old corners and the zoomed flag. The ring still holds just
 * seven lines; the rows below it are read ahead from the Help file at each drawing. Scrolling
 * therefore moves the ring by single steps without drawing, and drawLines then shows the result.
 */
#include "viewer/zoom.h"

#include "helpdata/popup_state.h"
#include "helpdata/topic_scan.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"
#include "viewer/extras_state.h"
#include "viewer/frame.h"
#include "viewer/key_loop.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/screen_keys.h"
#include "viewer/topic_lines.h"
#include "viewer/window.h"

namespace viewer {

namespace {
constexpr ScreenPos SCREEN_TOP_LEFT = screenPos(0, 0);
constexpr ScreenPos SCREEN_BOTTOM_RIGHT = screenPos(SCREEN_ROWS - 1, SCREEN_COLUMNS - 1);
// 21 - 7 = 14 rows are filled from the Help file.
constexpr int BELOW_RING_ROWS = ZOOM_TEXT_ROWS - TEXT_ROWS;

FrameSpec windowFrame() { return frameSpec(program::patchBlock().frameStyle, program::patchBlock().windowColour); }

// The application's cells around the half window's frame, between the
// screen and the zoom's save area: the rows above and below it, then the
// side columns of its rows.
void copyAround(bool save) {
    // halfFrameTopLeft must be set before the save, as it decides which cells are left out. The
    // half window's own cells are not kept; toggleZoom draws them anew.
    const ExtrasState& extras = extrasState();
    const uint8_t frameTop = posRow(extras.halfFrameTopLeft);
    const uint16_t segment = videoSegment();
    uint16_t at = ZOOM_SAVE_OFFSET;
    auto copy = [&](uint8_t row, uint8_t column, uint8_t columns) {
        const uint16_t bytes = uint16_t(columns * SCREEN_CELL_BYTES);
        uint8_t* kept = extrasBytes(at, bytes);
        if (save) platform::copyFromMemory(kept, segment, cellOffset(row, column), bytes);
        else platform::copyToMemory(segment, cellOffset(row, column), kept, bytes);
        // Saving and restoring walk the cells in the same order, so each piece is found again at
        // the same offset.
        at = uint16_t(at + bytes);
    };
    for (uint8_t row = 0; row < SCREEN_ROWS; row++) {
        if (row >= frameTop && row < frameTop + WINDOW_ROWS) {
            copy(row, 0, SIDE_COLUMNS);
            copy(row, SCREEN_COLUMNS - SIDE_COLUMNS, SIDE_COLUMNS);
        } else {
            copy(row, 0, SCREEN_COLUMNS);
        }
    }
}

int helpFile() { return helpdata::fileHandle(helpdata::popupState().helpHandle); }
int tmpFile() { return helpdata::fileHandle(helpdata::popupState().tmpHandle); }

// Lines after the ring's bottom one, up to `most`.
int linesBelowRing(int most) {
    helpdata::TopicScan scan;
    helpdata::beginScan(scan, helpFile(), platform::dosSeek(helpFile(), 0, platform::SeekOrigin::Current),
                        topLineNumber() + TEXT_ROWS, true, helpdata::popupState().topicEndRule);
    helpdata::ScannedLine line;
    int count = 0;
    while (count < most && !helpdata::popupState().topicEnded && helpdata::nextLine(scan, line)) count++;
    helpdata::finishScan(scan);
    return count;
}

bool lineAboveWindow() {
    if (tmpFile() <= 0) return false;
    // A position of at least one record means that a line has been scrolled off the top.
    return platform::dosSeek(tmpFile(), 0, platform::SeekOrigin::Current) >= helpformat::TOPIC_LINE_SIZE;
}

// One line further, without drawing; false when the last line shown is
// the topic's last.
bool stepDown() {
    // With 14 lines below the ring the last one is already on the bottom row, so a step needs a
    // 15th.
    if (linesBelowRing(BELOW_RING_ROWS + 1) <= BELOW_RING_ROWS) return false;
    ViewerState& viewer = viewerState();
    const uint8_t row = viewer.cursorRow;
    // lineDown is called with the cursor on the bottom row; the saved row is put back afterwards,
    // so the cursor keeps its place on the screen.
    viewer.cursorRow = textBottomRow();
    lineDown(platform::SCAN_PGDN);
    viewer.cursorRow = row;
    return true;
}

bool stepUp() {
    if (!lineAboveWindow()) return false;
    ViewerState& viewer = viewerState();
    const uint8_t row = viewer.cursorRow;
    viewer.cursorRow = textTopRow();
    lineUp(platform::SCAN_PGUP);
    viewer.cursorRow = row;
    return true;
}
}  // namespace

bool zoomed() { return extrasState().zoomed != 0; }

// While zoomed, the PopupState holds the big window's corners, so the half window's come from
// ExtrasState.
ScreenPos halfWindowTopLeft() { return zoomed() ? ScreenPos(extrasState().halfTopLeft) : workingTopLeft(); }
ScreenPos halfWindowBottomRight() { return zoomed() ? ScreenPos(extrasState().halfBottomRight) : workingBottomRight(); }

void toggleZoom() {
    ViewerState& viewer = viewerState();
    // Row and column are taken relative to the text area before the corners change, and applied to
    // the new area at the end.
    const int row = viewer.cursorRow - textTopRow();
    const int column = viewer.cursorColumn - textLeftColumn();
    if (zoomed()) {
        unzoom();
        const FrameSpec frame = windowFrame();
        // unzoom has put back the working corners, so one step outward gives the frame's.
        const ScreenPos frameTopLeft = ScreenPos(workingTopLeft() - SCREEN_POS_STEP);
        const ScreenPos frameBottomRight = ScreenPos(workingBottomRight() + SCREEN_POS_STEP);
        drawFrame(frameTopLeft, frameBottomRight, frame);
        clearInterior(frameTopLeft, frameBottomRight);
        drawStatus(TOPIC_STATUS);
    } else {
        helpdata::PopupState& state = helpdata::popupState();
        ExtrasState& extras = extrasState();
        extras.halfTopLeft = state.windowTopLeft;
        extras.halfBottomRight = state.windowBottomRight;
        extras.halfFrameTopLeft = state.frameTopLeft;
        // Must come before drawFrame, which overwrites the application's cells.
        copyAround(true);
        drawFrame(SCREEN_TOP_LEFT, SCREEN_BOTTOM_RIGHT, windowFrame());
        clearInterior(SCREEN_TOP_LEFT, SCREEN_BOTTOM_RIGHT);
        // Set before drawStatus, which takes its row from frameTopLeft.
        state.frameTopLeft = SCREEN_TOP_LEFT;
        drawStatus(TOPIC_STATUS);
        state.windowTopLeft = ScreenPos(SCREEN_TOP_LEFT + SCREEN_POS_STEP);
        state.windowBottomRight = ScreenPos(SCREEN_BOTTOM_RIGHT - SCREEN_POS_STEP);
        extras.zoomed = 1;
    }
    // Zoomed row 15, counted from 0, does not exist in seven rows, so the cursor goes to the last
    // one, row 6.
    viewer.cursorRow = uint8_t(textTopRow() + (row < shownRows() ? row : shownRows() - 1));
    viewer.cursorColumn = uint8_t(textLeftColumn() + (column < shownColumns() ? column : shownColumns() - 1));
    // Comes after the flag and corners are set, because drawLines picks its way of drawing by
    // zoomed().
    drawLines();
}

// Restores the surroundings and the corners but draws no frame or text; a caller that keeps the
// window open must do that, as toggleZoom does.
void unzoom() {
    if (!zoomed()) return;
    helpdata::PopupState& state = helpdata::popupState();
    ExtrasState& extras = extrasState();
    copyAround(false);
    state.windowTopLeft = extras.halfTopLeft;
    state.windowBottomRight = extras.halfBottomRight;
    state.frameTopLeft = extras.halfFrameTopLeft;
    extras.zoomed = 0;
}

void drawZoomedLines() {
    helpdata::PopupState& state = helpdata::popupState();
    uint8_t row = textTopRow();
    const int top = state.ringTop;
    for (int slot = top; slot <= TEXT_ROWS; slot++) drawLine(slot, row++);
    for (int slot = 1; slot < top; slot++) drawLine(slot, row++);
    helpdata::TopicScan scan;
    helpdata::beginScan(scan, helpFile(), platform::dosSeek(helpFile(), 0, platform::SeekOrigin::Current),
                        topLineNumber() + TEXT_ROWS, true, state.topicEndRule);
    helpdata::ScannedLine line;
    while (row <= textBottomRow()) {
        const bool read = !state.topicEnded && helpdata::nextLine(scan, line);
        // Rows without a line are still written, with an empty text, to clear what stood there.
        drawTextRow(read ? line.text : "", row++);
    }
    helpdata::finishScan(scan);
}

void zoomedLineDown() {
    ViewerState& viewer = viewerState();
    // Above the bottom row only the cursor moves, so nothing is drawn again.
    if (viewer.cursorRow < textBottomRow()) {
        viewer.cursorRow++;
        return;
    }
    if (stepDown()) drawLines();
    else click();
}

void zoomedPageDown() {
    int moved = 0;
    while (moved < ZOOM_TEXT_ROWS && stepDown()) moved++;
    if (moved == 0) click();
    drawLines();
}

void zoomedPageUp() {
    int moved = 0;
    while (moved < ZOOM_TEXT_ROWS && stepUp()) moved++;
    if (moved == 0) click();
    drawLines();
}

void zoomedEnd() {
    topicEnd();
    int back = 0;
    while (back < BELOW_RING_ROWS && stepUp()) back++;
    drawLines();
}

}  // namespace viewer
