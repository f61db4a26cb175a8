// Words read straight off the text screen (80 columns, page 0, at the
// PatchBlock's screenSegment) for the index search. Only paintWordAttr
// writes, and only attribute bytes.
#pragma once
#include <cstdint>

namespace helpdata {

// The column where the word at, just left of, or else right of (row,
// column) starts, or -1 when the row offers none (or the place is off the
// screen).
int findWordStart(int row, int column);

// Copies the word starting at (row, column) into searchWord, at most 19
// characters, cell by cell (a word running out of column 79 goes on at the
// next row, never past the last cell of the screen). Leading characters that
// are neither word characters nor spaces are skipped, each at the cost of
// one of the 19. 1 when a character was copied, else 0 with searchWord empty.
int copyScreenWord(int row, int column);

// 1 when the cell's character is not a space.
int cellIsNonSpace(int row, int column);

// Gives each cell from (row, column) on the attribute, up to the first cell
// holding a space or the end of the screen.
void paintWordAttr(int row, int column, uint8_t attribute);

}  // namespace helpdata
