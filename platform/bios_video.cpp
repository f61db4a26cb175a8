// INT 10h, the video BIOS: modes, the cursor, scrolling and teletype output
// on the text buffers.
#include <algorithm>

#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
// The text flag decides how setVideoModeDirect clears the buffer, and the page size is the step
// between pages that cellOffset multiplies by.
struct ModeInfo {
    uint8_t mode;
    uint8_t columns;
    bool text;
    uint16_t pageSize;
};

constexpr ModeInfo MODES[] = {
    {0x00, 40, true, 0x0800},  {0x01, 40, true, 0x0800},  {0x02, 80, true, 0x1000},
    {0x03, 80, true, 0x1000},  {0x04, 40, false, 0x4000}, {0x05, 40, false, 0x4000},
    {0x06, 80, false, 0x4000}, {0x07, 80, true, 0x1000},  {0x0D, 40, false, 0x2000},
};

// Enough for all eight 80-column text pages: 8 times 0x1000 is 0x8000, so a mode change clears the
// hidden pages too.
constexpr uint32_t COLOUR_BUFFER_BYTES = 0x8000;
constexpr uint32_t MONO_BUFFER_BYTES = 0x1000;
constexpr uint16_t CURSOR_SHAPE_COLOUR = 0x0607;
constexpr uint16_t CURSOR_SHAPE_MONO = 0x0B0C;
constexpr uint16_t CRTC_COLOUR = 0x3D4;
constexpr uint16_t CRTC_MONO = 0x3B4;
constexpr uint8_t BLANK = 0x20;
constexpr uint8_t LAST_ROW = SCREEN_ROWS - 1;

// The bell: channel 2 at divisor 1331 (about 896 Hz), for a fixed busy wait.
constexpr uint16_t BELL_DIVISOR = 1331;
constexpr uint64_t BELL_LOOP_TURNS = 10000;

struct Position {
    uint8_t row;
    uint8_t column;
};

// Read from the data area on each call, so a program that changes the width there changes
// wrapping, clipping and cell addresses at once.
uint8_t columns() { return uint8_t(peekWord(BDA_SEGMENT, BDA_VIDEO_COLUMNS)); }
uint8_t activePage() { return peekByte(BDA_SEGMENT, BDA_ACTIVE_PAGE) & 7; }

// Two bytes a cell, character first. With a page size of 0x1000 and 80 columns, page 1, row 2,
// column 5 gives 0x1000 + (2 * 80 + 5) * 2 = 0x114A.
uint16_t cellOffset(uint8_t page, uint8_t row, uint8_t column) {
    return uint16_t(page * peekWord(BDA_SEGMENT, BDA_VIDEO_PAGE_SIZE) + (row * columns() + column) * 2);
}

uint8_t* cellAt(uint8_t page, uint8_t row, uint8_t column) {
    return memoryAt(currentVideoSegment(), cellOffset(page, row, column), 2);
}

// The mask keeps the address within the table of eight cursor words, whatever page number a caller
// passes.
uint16_t cursorAddress(uint8_t page) { return uint16_t(BDA_CURSOR_POSITIONS + (page & 7) * 2); }

// The word holds the row in its high byte and the column in its low byte: 0x050A is row 5, column
// 10.
Position cursorOf(uint8_t page) {
    uint16_t word = peekWord(BDA_SEGMENT, cursorAddress(page));
    return {uint8_t(word >> 8), uint8_t(word)};
}

void setCursorOf(uint8_t page, Position p) {
    pokeWord(BDA_SEGMENT, cursorAddress(page), uint16_t(p.row << 8 | p.column));
}

// Both column bounds are inclusive. The two rows must differ, as the copy does not allow for
// overlap; scrollWindow ensures this by moving at least one line.
void copyRow(uint8_t page, uint8_t from, uint8_t to, uint8_t left, uint8_t right) {
    std::copy_n(cellAt(page, from, left), (right - left + 1) * 2, cellAt(page, to, left));
}

void blankRow(uint8_t page, uint8_t row, uint8_t left, uint8_t right, uint8_t attribute) {
    for (int column = left; column <= right; column++) {
        uint8_t* cell = cellAt(page, row, uint8_t(column));
        cell[0] = BLANK;
        cell[1] = attribute;
    }
}

// Functions 06h and 07h: the window is clipped to the screen; a count of 0,
// or one beyond the window's height, blanks the whole window.
void scrollWindow(bool up, uint8_t page, uint8_t lines, uint8_t attribute, Position topLeft, Position bottomRight) {
    uint8_t bottom = std::min(bottomRight.row, LAST_ROW);
    uint8_t right = std::min<uint8_t>(bottomRight.column, uint8_t(columns() - 1));
    uint8_t top = topLeft.row, left = topLeft.column;
    // An inverted window, or one that starts off the screen, changes nothing; past this point the
    // height is at least 1.
    if (top > bottom || left > right) return;
    int height = bottom - top + 1;
    if (lines == 0 || lines > height) lines = uint8_t(height);
    // Rows are filled starting from the edge the text moves towards, so each source row is read
    // before it is overwritten. Scrolling rows 0 to 9 up by 3 copies rows 3 to 9 into 0 to 6, then
    // blanks 7 to 9.
    for (int i = 0; i < height; i++) {
        int row = up ? top + i : bottom - i;
        int source = up ? row + lines : row - lines;
        if (source >= top && source <= bottom) {
            copyRow(page, uint8_t(source), uint8_t(row), left, right);
        } else {
            blankRow(page, uint8_t(row), left, right, attribute);
        }
    }
}

// The control word makes the timer expect the low byte and then the high one: 1331 is 0x0533, so
// 0x33 goes out before 0x05.
void soundBell() {
    portOut(PORT_TIMER_CONTROL, 0xB6);
    portOut(PORT_TIMER2_DATA, uint8_t(BELL_DIVISOR));
    portOut(PORT_TIMER2_DATA, uint8_t(BELL_DIVISOR >> 8));
    // Kept so that the speaker bits return to their earlier state and the other bits of the port
    // are never disturbed.
    uint8_t kept = portIn(PORT_SPEAKER);
    portOut(PORT_SPEAKER, kept | 0x03);
    busyLoop(BELL_LOOP_TURNS);
    portOut(PORT_SPEAKER, kept);
}

// Function 0Eh. Past the bottom row the screen scrolls up one line, the new
// line taking the attribute of the cell the cursor then stands on.
void teletype(uint8_t character, uint8_t page) {
    Position p = cursorOf(page);
    switch (character) {
        // Returns at once, as the bell neither moves the cursor nor scrolls.
        case 0x07: soundBell(); return;
        case 0x08:
            // Only the cursor moves: the cell keeps its character, and column 0 does not step back
            // to the row above.
            if (p.column > 0) p.column--;
            break;
        case 0x0A: p.row++; break;
        case 0x0D: p.column = 0; break;
        default:
            // The attribute byte stays as it was, so text takes the colours already on the screen.
            cellAt(page, p.row, p.column)[0] = character;
            if (++p.column >= columns()) {
                p.column = 0;
                p.row++;
            }
            break;
    }
    // Reached by a line feed on the last row or by a character written in its last column.
    if (p.row > LAST_ROW) {
        p.row = LAST_ROW;
        // Must be read before the scroll, which blanks this row.
        uint8_t attribute = cellAt(page, p.row, p.column)[1];
        scrollWindow(true, page, 1, attribute, {0, 0}, {LAST_ROW, uint8_t(columns() - 1)});
    }
    setCursorOf(page, p);
}

const ModeInfo* modeInfo(uint8_t mode) {
    for (const ModeInfo& info : MODES) {
        if (info.mode == mode) return &info;
    }
    return nullptr;
}
}  // namespace

// Changes the data area and the buffer without raising an interrupt. A mode not in the table
// returns before anything is written, leaving the present mode intact.
void setVideoModeDirect(uint8_t mode) {
    const ModeInfo* info = modeInfo(mode);
    if (!info) return;
    bool mono = mode == VIDEO_MODE_MONO;
    pokeByte(BDA_SEGMENT, BDA_VIDEO_MODE, mode);
    pokeWord(BDA_SEGMENT, BDA_VIDEO_COLUMNS, info->columns);
    pokeWord(BDA_SEGMENT, BDA_VIDEO_PAGE_SIZE, info->pageSize);
    pokeByte(BDA_SEGMENT, BDA_VIDEO_ROWS, LAST_ROW);
    pokeWord(BDA_SEGMENT, BDA_CRTC_PORT, mono ? CRTC_MONO : CRTC_COLOUR);
    pokeWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, mono ? CURSOR_SHAPE_MONO : CURSOR_SHAPE_COLOUR);
    pokeByte(BDA_SEGMENT, BDA_ACTIVE_PAGE, 0);
    for (uint8_t page = 0; page < 8; page++) setCursorOf(page, {0, 0});

    uint32_t bytes = mono ? MONO_BUFFER_BYTES : COLOUR_BUFFER_BYTES;
    // Looked up only after the new mode is stored in the data area.
    uint8_t* buffer = memoryAt(currentVideoSegment(), 0, bytes);
    for (uint32_t i = 0; i < bytes; i += 2) {
        buffer[i] = info->text ? BLANK : 0;
        buffer[i + 1] = info->text ? 0x07 : 0;
    }
}

// A function without a case here leaves the registers untouched.
void videoService(Regs& regs) {
    switch (regs.ah()) {
        case 0x00:  // set video mode
            setVideoModeDirect(regs.al());
            break;
        case 0x01:  // set cursor shape
            pokeWord(BDA_SEGMENT, BDA_CURSOR_SHAPE, regs.cx);
            break;
        case 0x02:  // set cursor position
            setCursorOf(regs.bh(), {regs.dh(), regs.dl()});
            break;
        case 0x03:  // read cursor position and shape
            regs.cx = peekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE);
            // The stored word already has the layout the caller expects, with the row in DH and
            // the column in DL.
            regs.dx = peekWord(BDA_SEGMENT, cursorAddress(regs.bh()));
            break;
        case 0x06:  // scroll window up
        case 0x07:  // scroll window down
            // These functions carry no page number, so they act on the active page; BH is the
            // attribute for blanked lines.
            scrollWindow(regs.ah() == 0x06, activePage(), regs.al(), regs.bh(), {regs.ch(), regs.cl()},
                         {regs.dh(), regs.dl()});
            break;
        case 0x0E:  // teletype output
            teletype(regs.al(), regs.bh() & 7);
            break;
        case 0x0F:  // read video mode
            regs.setAl(peekByte(BDA_SEGMENT, BDA_VIDEO_MODE));
            regs.setAh(columns());
            regs.setBh(activePage());
            break;
        default: break;
    }
}

}  // namespace platform
