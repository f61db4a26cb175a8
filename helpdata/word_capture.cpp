/*
 * Finds, copies and highlights words directly in screen memory. findWordStart gives a column from
 * which copyScreenWord can fill the shared searchWord. Reading and painting end a word
 * differently: the copy stops at the first character that is not a word character, the painting
 * only at a space.
 */
#include "helpdata/word_capture.h"

#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"
#include "platform/addresses.h"
#include "viewer/screen_buffer.h"

namespace helpdata {

namespace {

constexpr uint16_t SCREEN_END = platform::SCREEN_ROWS * viewer::SCREEN_ROW_BYTES;

// Has to be asked before cellOffset, whose arguments are narrowed to a byte: row 256 would turn
// into row 0.
bool onScreen(int row, int column) {
    return row >= 0 && row < platform::SCREEN_ROWS && column >= 0 && column < platform::SCREEN_COLUMNS;
}

char cellChar(int row, int column) {
    return char(viewer::screenGetByte(viewer::cellOffset(uint8_t(row), uint8_t(column))));
}

// The first column of the word that holds `column`.
int scanLeft(int row, int column) {
    while (column > 0 && helpformat::isWordChar(cellChar(row, column - 1))) column--;
    return column;
}

}  // namespace

// A word on the left wins over one on the right: in "cd dir" with column 2, the space, the result
// is 0 and not 3. Both searches stay within the row.
int findWordStart(int row, int column) {
    if (!onScreen(row, column)) return -1;
    if (helpformat::isWordChar(cellChar(row, column))) return scanLeft(row, column);
    if (column > 0 && helpformat::isWordChar(cellChar(row, column - 1))) return scanLeft(row, column - 1);
    for (int c = column + 1; c < platform::SCREEN_COLUMNS; c++) {
        if (helpformat::isWordChar(cellChar(row, c))) return c;
    }
    return -1;
}

int copyScreenWord(int row, int column) {
    char* word = popupState().searchWord;
    int length = 0;
    if (onScreen(row, column)) {
        int budget = SEARCH_WORD_SIZE - 1;
        bool copied = false;
        // From the bracket of "(dir)" the loop skips "(", copies "dir" and stops at ")". A space
        // met before any word character ends it with nothing copied.
        for (uint16_t offset = viewer::cellOffset(uint8_t(row), uint8_t(column)); offset < SCREEN_END && budget > 0;
             offset += viewer::SCREEN_CELL_BYTES) {
            const char c = char(viewer::screenGetByte(offset));
            if (helpformat::isWordChar(c)) {
                word[length++] = c;
                copied = true;
            } else if (copied || c == ' ') {
                break;
            }
            budget--;
        }
    }
    word[length] = '\0';
    return length > 0 ? 1 : 0;
}

int cellIsNonSpace(int row, int column) {
    if (!onScreen(row, column)) return 0;
    return cellChar(row, column) != ' ' ? 1 : 0;
}

// The attribute is the byte after the character. Punctuation is painted too, so "dir," is
// highlighted with its comma.
void paintWordAttr(int row, int column, uint8_t attribute) {
    if (!onScreen(row, column)) return;
    for (uint16_t offset = viewer::cellOffset(uint8_t(row), uint8_t(column)); offset < SCREEN_END;
         offset += viewer::SCREEN_CELL_BYTES) {
        if (viewer::screenGetByte(offset) == ' ') break;
        viewer::screenPutByte(uint16_t(offset + 1), attribute);
    }
}

}  // namespace helpdata
