#include "host/screen/screen_grid.h"

#include <algorithm>
#include <cstdlib>

namespace host {

namespace {

size_t index(int i) { return static_cast<size_t>(i); }

// A wide character whose one half goes keeps no half: the other turns blank.
void cutWideAt(Cell* line, int cols, int c) {
    if (c < 0 || c >= cols) return;
    if (line[c].width == 0 && c > 0) line[c - 1] = blankCell(line[c - 1].style);
    if (line[c].width == 2 && c + 1 < cols) line[c + 1] = blankCell(line[c + 1].style);
}

}  // namespace

ScreenGrid::ScreenGrid(int rows, int cols) { resize(rows, cols, 0); }

// A wide character takes the cell to its right as its right half; halves
// it overwrites turn the rest of their characters blank.
void ScreenGrid::put(int r, int c, const Cell& cell) {
    Cell* line = row(r);
    cutWideAt(line, cols_, c);
    line[c] = cell;
    if (cell.width == 2 && c + 1 < cols_) {
        cutWideAt(line, cols_, c + 1);
        Cell& half = line[c + 1];
        half = Cell{};
        half.chars[0] = 0;
        half.width = 0;
        half.style = cell.style;
    }
}

// Wide characters cut by the area's edges turn blank on both sides.
void ScreenGrid::fill(const Rect& area, const Cell& blank) {
    for (int r = area.top; r < area.bottom; ++r) {
        Cell* line = row(r);
        if (area.left > 0 && line[area.left].width == 0) line[area.left - 1] = blankCell(line[area.left - 1].style);
        if (area.right < cols_ && line[area.right].width == 0) line[area.right] = blankCell(line[area.right].style);
        std::fill(line + area.left, line + area.right, blank);
    }
}

// Whole-width scrolls rotate the row index instead of copying cells, which
// is what a program scrolling a full screen does all the time.
void ScreenGrid::scroll(const Rect& area, int up, int left, const Cell& blank) {
    int height = area.bottom - area.top;
    int width = area.right - area.left;
    if (std::abs(up) >= height || std::abs(left) >= width) {
        fill(area, blank);
        return;
    }
    if (up != 0 && area.left == 0 && area.right == cols_) {
        auto first = rowAt_.begin() + area.top;
        auto last = rowAt_.begin() + area.bottom;
        std::rotate(first, up > 0 ? first + up : last + up, last);
        if (up > 0) fill({area.bottom - up, area.bottom, 0, cols_}, blank);
        else fill({area.top, area.top - up, 0, cols_}, blank);
        up = 0;
    }
    if (up > 0) {
        for (int r = area.top; r < area.bottom - up; ++r)
            std::copy(row(r + up) + area.left, row(r + up) + area.right, row(r) + area.left);
        fill({area.bottom - up, area.bottom, area.left, area.right}, blank);
    } else if (up < 0) {
        for (int r = area.bottom - 1; r >= area.top - up; --r)
            std::copy(row(r + up) + area.left, row(r + up) + area.right, row(r) + area.left);
        fill({area.top, area.top - up, area.left, area.right}, blank);
    }
    if (left != 0) {
        for (int r = area.top; r < area.bottom; ++r) {
            Cell* line = row(r);
            if (left > 0) std::copy(line + area.left + left, line + area.right, line + area.left);
            else std::copy_backward(line + area.left, line + area.right + left, line + area.right);
            // A wide character moved across the area's edge loses a half.
            if (line[area.left].width == 0) line[area.left] = blankCell(line[area.left].style);
            if (line[area.right - 1].width == 2) line[area.right - 1] = blankCell(line[area.right - 1].style);
        }
        if (left > 0) fill({area.top, area.bottom, area.right - left, area.right}, blank);
        else fill({area.top, area.bottom, area.left, area.left - left}, blank);
    }
}

// Keeps the top left of what fits, `dropTop` rows off the top; a wide
// character cut by the new right edge turns blank.
void ScreenGrid::resize(int rows, int cols, int dropTop) {
    std::vector<Cell> cells(index(rows) * index(cols));
    int keepRows = std::min(rows, rows_ - dropTop);
    int keepCols = std::min(cols, cols_);
    for (int r = 0; r < keepRows; ++r) {
        const Cell* from = row(r + dropTop);
        Cell* to = &cells[index(r) * index(cols)];
        std::copy(from, from + keepCols, to);
        if (keepCols > 0 && to[keepCols - 1].width == 2) to[keepCols - 1] = blankCell(to[keepCols - 1].style);
    }
    cells_ = std::move(cells);
    rows_ = rows;
    cols_ = cols;
    rowAt_.resize(index(rows));
    for (int r = 0; r < rows; ++r) rowAt_[index(r)] = index(r) * index(cols);
}

}  // namespace host
