// A grid of cells whose rows are reached through a table, so a scroll of
// full-width rows turns the table rather than moving cells.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/screen/screen_cell.h"

namespace host {

// Columns [begin, end) of a row.
struct Span {
    int begin = 0;
    int end = 0;
    bool empty() const { return begin >= end; }
};

// Rows [top, bottom) by columns [left, right).
struct Rect {
    int top = 0, bottom = 0, left = 0, right = 0;
};

class ScreenGrid {
public:
    ScreenGrid() = default;
    ScreenGrid(int rows, int cols);

    int rows() const { return rows_; }
    int cols() const { return cols_; }
    Cell* row(int r) { return &cells_[rowAt_[static_cast<size_t>(r)]]; }
    const Cell* row(int r) const { return &cells_[rowAt_[static_cast<size_t>(r)]]; }

    // Puts a glyph of `width` 1 or 2 at (r, c); a wide character it cuts in
    // half leaves its other half blank.
    void put(int r, int c, const Cell& cell);
    // Puts `count` narrow characters of `style` and `link` from (r, c) on,
    // one a byte of `ascii`, all on the row; returns the columns changed,
    // with a wide character's other half cut at either end.
    Span putAscii(int r, int c, const char* ascii, int count, const Style& style, uint16_t link);
    void fill(const Rect& area, const Cell& blank);
    // Moves the area's contents `up` rows (negative: down) and `left`
    // columns (negative: right), filling what is left with `blank`.
    void scroll(const Rect& area, int up, int left, const Cell& blank);
    // New size; the top `dropTop` rows go, the rest are kept from the
    // top-left and new cells are blank.
    void resize(int rows, int cols, int dropTop);

    // Whether row r goes on from the row above it: text wrapped onto it.
    // The owner keeps it; resize keeps it with the row.
    bool continued(int r) const { return continued_[static_cast<size_t>(r)] != 0; }
    void setContinued(int r, bool on) { continued_[static_cast<size_t>(r)] = on ? 1 : 0; }

private:
    int rows_ = 0;
    int cols_ = 0;
    std::vector<uint8_t> continued_;
    std::vector<Cell> cells_;
    std::vector<size_t> rowAt_;  // where in cells_ each screen row starts
};

}  // namespace host
