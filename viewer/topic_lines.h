// The topic on show counted in lines: which line is on the window's top
// row, scrolling until a given line is there, and the text of a line that
// the window has shown (on the screen now or on the TMP stack above it).
#pragma once
#include <cstdint>

#include "helpformat/help_records.h"

namespace viewer {

// The number (from 0) of the line on the top text row: the lines the TMP
// stack holds above the window.
int32_t topLineNumber();
// Rows of the text area and the characters each shows.
int shownRows();
int shownColumns();

// Scrolls without drawing until line `number` is on the top row, or the
// topic's end stops it lower; no click.
void scrollToLine(int32_t number);

// The text of a line from the first to the window's bottom one, as shown
// (heading markers rewritten, no carriage return); false for another line.
bool shownLineText(int32_t number, char (&text)[helpformat::TOPIC_LINE_MAX_TEXT + 2]);

// The line and column of the text under the viewer's cursor.
int32_t cursorLine();
int cursorTextColumn();
// Puts the viewer's cursor on a line that is in view, at a text column
// (clamped to the row); false when the line is not in view.
bool placeCursor(int32_t number, int column);

// Paints `length` characters from a column of a line in view.
void paintText(int32_t number, int column, int length, uint8_t attribute);

}  // namespace viewer
