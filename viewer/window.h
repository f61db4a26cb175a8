// The viewer window: the framed box over the application's screen in which
// a topic's seven lines are shown, with its status line on the top border.
#pragma once
#include <cstdint>

#include "platform/memory.h"
#include "platform/process.h"
#include "viewer/save_area.h"
#include "viewer/screen_pos.h"

namespace viewer {

// What the viewer keeps beside the PopupState while a window is open.
struct ViewerState {
    uint8_t cursorRow;  // the viewer's cursor, a cell of the text area
    uint8_t cursorColumn;
    uint8_t keyUsageOpen;  // the Key Usage box is on the screen
    uint8_t restartTopic;  // a key chose a new topic; the window starts over
};

// In the viewer's range of the data segment, behind its save areas.
constexpr uint16_t VIEWER_STATE_OFFSET = 0x1510;
static_assert(VIEWER_STATE_OFFSET >= ERROR_BOX_SAVE_OFFSET + saveAreaBytes(ERROR_BOX_ROWS, ERROR_BOX_COLUMNS));
static_assert(VIEWER_STATE_OFFSET + sizeof(ViewerState) <= program::VIEWER_KEYS_OFFSET);

inline ViewerState& viewerState() {
    return platform::recordAt<ViewerState>(platform::programDataSegment(), VIEWER_STATE_OFFSET);
}

constexpr int STATUS_TEXT_LENGTH = 54;
constexpr uint8_t STATUS_COLUMN = 6;
constexpr char TOPIC_STATUS[] = "[ Corvane help system:   Press F10 for help or Esc   ]";
constexpr char INDEX_STATUS[] = "[ Corvane help system: Use Cursors - Enter to select ]";
static_assert(sizeof(TOPIC_STATUS) == STATUS_TEXT_LENGTH + 1 && sizeof(INDEX_STATUS) == STATUS_TEXT_LENGTH + 1);

constexpr int TEXT_ROWS = 7;

// The working corners (the inside of the frame) while the window is open.
ScreenPos workingTopLeft();
ScreenPos workingBottomRight();
// Rows of the text area, which lies strictly inside the working corners.
uint8_t textTopRow();
uint8_t textBottomRow();
uint8_t textLeftColumn();
uint8_t textRightColumn();

// Saves the screen under the window, draws the frame, the cleared inside
// and the topic status line, and moves the corners in to the working ones.
void openWindow();
// A new topic's view: ring from slot 1, first fill, Key Usage box gone,
// the viewer's cursor on the first cell of the text area.
void resetView();
// Shows ring slot `slot` (1 to 7) on `row`, heading markers rewritten.
void drawLine(int slot, uint8_t row);
// Clears a row of the text area and writes `text` on it from its first
// column.
void drawTextRow(const char* text, uint8_t row);
// The seven slots in display order, from the text area's top row down (in
// the zoomed window, the lines after them too).
void drawLines();
// Moves the text area down one row; its top row is left blank.
void scrollTextDown();
// Writes the 54 characters of `text` into the frame's top row from column
// 6; the attributes there are left alone.
void drawStatus(const char* text);
// Moves the corners back out and puts back the application's screen and
// cursor position.
void closeWindow();

// Rewrites each heading marker of a line in place ("%%word" shows as a
// space, the word and a space); the line keeps its length. Nothing at or
// beyond text[size] is touched, terminating zero or not.
void rewriteHeadingMarkers(char* text, int size);

}  // namespace viewer
