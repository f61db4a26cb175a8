#include "host/screen/screen_grid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace host {

namespace {

size_t index(int i) { return static_cast<size_t>(i); }

static_assert(std::is_trivially_copyable_v<Cell>, "cells are copied as bytes");

// A wide character whose one half goes keeps no half: the other turns blank.
void cutWideAt(Cell* line, int cols, int c) {
    if (c < 0 || c >= cols) return;
    if (line[c].width == 0 && c > 0) line[c - 1] = blankCell(line[c - 1].style);
    if (line[c].width == 2 && c + 1 < cols) line[c + 1] = blankCell(line[c + 1].style);
}

// A wide character across column c's left edge keeps neither half.
void cutAcross(Cell* line, int cols, int c) {
    if (c <= 0 || c >= cols || line[c].width != 0) return;
    line[c - 1] = blankCell(line[c - 1].style);
    line[c] = blankCell(line[c].style);
}

// `count` cells from `first` made `blank`, by copies of what is filled so
// far, each twice the last: a few block copies where cell by cell took ten
// instructions a cell, for every row a scroll brings in.
void fillCells(Cell* first, int count, const Cell& blank) {
    if (count <= 0) return;
    first[0] = blank;
    for (int done = 1; done < count; done *= 2)
        std::memcpy(first + done, first, sizeof(Cell) * index(std::min(done, count - done)));
}

}  // namespace

ScreenGrid::ScreenGrid(int rows, int cols) { resize(rows, cols, 0); }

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
        half.link = cell.link;
    }
}

Span ScreenGrid::putAscii(int r, int c, const char* ascii, int count, const Style& style, uint16_t link) {
    Cell* line = row(r);
    Span changed{c, c + count};
    if (line[c].width == 0) --changed.begin;
    if (line[c + count - 1].width == 2) ++changed.end;
    cutWideAt(line, cols_, c);
    cutWideAt(line, cols_, c + count - 1);
    // The same cell each time, its character stored after it: changing a
    // copy's character first makes every copy wait on that store.
    const Cell cell = [&] {
        Cell blank = blankCell(style);
        blank.link = link;
        return blank;
    }();
    for (int i = 0; i < count; ++i) {
        line[c + i] = cell;
        line[c + i].chars[0] = static_cast<unsigned char>(ascii[i]);
    }
    return changed;
}

void ScreenGrid::fill(const Rect& area, const Cell& blank) {
    for (int r = area.top; r < area.bottom; ++r) {
        Cell* line = row(r);
        if (area.left > 0 && line[area.left].width == 0) line[area.left - 1] = blankCell(line[area.left - 1].style);
        if (area.right < cols_ && line[area.right].width == 0) line[area.right] = blankCell(line[area.right].style);
        fillCells(line + area.left, area.right - area.left, blank);
    }
}

void ScreenGrid::scroll(const Rect& area, int up, int left, const Cell& blank) {
    int height = area.bottom - area.top;
    int width = area.right - area.left;
    if (std::abs(up) >= height || std::abs(left) >= width) {
        fill(area, blank);
        return;
    }
    // Within margins, rows move past cells that stay: a wide character
    // across a margin would be joined to a half of another row's.
    if (area.left > 0 || area.right < cols_)
        for (int r = area.top; r < area.bottom; ++r) {
            cutAcross(row(r), cols_, area.left);
            cutAcross(row(r), cols_, area.right);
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

void ScreenGrid::resize(int rows, int cols, int dropTop) {
    std::vector<Cell> cells(index(rows) * index(cols));
    std::vector<uint8_t> continued(index(rows));
    int keepRows = std::min(rows, rows_ - dropTop);
    int keepCols = std::min(cols, cols_);
    for (int r = 0; r < keepRows; ++r) {
        const Cell* from = row(r + dropTop);
        Cell* to = &cells[index(r) * index(cols)];
        std::copy(from, from + keepCols, to);
        if (keepCols > 0 && to[keepCols - 1].width == 2) to[keepCols - 1] = blankCell(to[keepCols - 1].style);
        continued[index(r)] = continued_[index(r + dropTop)];
    }
    cells_ = std::move(cells);
    continued_ = std::move(continued);
    rows_ = rows;
    cols_ = cols;
    rowAt_.resize(index(rows));
    for (int r = 0; r < rows; ++r) rowAt_[index(r)] = index(r) * index(cols);
}

}  // namespace host
