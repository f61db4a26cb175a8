#include "host/screen/pc_cells.h"

#include <algorithm>

#include "platform/cp437.h"

namespace host {

namespace {

struct Rgb {
    int r, g, b;
};

// The PC's 16 colours as its display shows them.
constexpr Rgb PC_PALETTE[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// xterm's 6x6x6 colour cube and grey ramp, indexes 16-231 and 232-255.
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

// The colour xterm shows for an index above 15, for matching with the PC's.
constexpr Rgb rgbOfIndex(int i) {
    if (i < 232) {
        int n = i - 16;
        return {CUBE_LEVELS[n / 36], CUBE_LEVELS[n / 6 % 6], CUBE_LEVELS[n % 6]};
    }
    int grey = 8 + 10 * (i - 232);
    return {grey, grey, grey};
}

// The nearest of the PC's first `count` colours: 16 for a foreground, 8 for
// a background, which has no bright colours.
constexpr uint8_t nearestPc(Rgb c, int count) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        const Rgb& p = PC_PALETTE[i];
        long d = (c.r - p.r) * (c.r - p.r) + (c.g - p.g) * (c.g - p.g) + (c.b - p.b) * (c.b - p.b);
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return static_cast<uint8_t>(best);
}

// Each indexed colour as a PC foreground (of 16) and background (of 8): the
// 16 map one to one (the swap is its own inverse; the background has no
// bright colours), the rest to the nearest.
struct IndexedColors {
    uint8_t fg[256];
    uint8_t bg[256];
};

// Built at compile time so that a cell's colours cost a lookup.
constexpr IndexedColors makeIndexedColors() {
    IndexedColors t{};
    for (int i = 0; i < 256; ++i) {
        if (i < 16) {
            t.fg[i] = static_cast<uint8_t>((i & 8) | (i & 1) << 2 | (i & 2) | (i & 4) >> 2);
            t.bg[i] = static_cast<uint8_t>(t.fg[i] & 7);
        } else {
            t.fg[i] = nearestPc(rgbOfIndex(i), 16);
            t.bg[i] = nearestPc(rgbOfIndex(i), 8);
        }
    }
    return t;
}

constexpr IndexedColors INDEXED_COLORS = makeIndexedColors();

// The terminal's default colours become the PC's light grey on black, which
// the way back out turns into the defaults again.
uint8_t pcForeground(const Color& c) {
    switch (c.kind) {
        case Color::Kind::Default: return PC_DEFAULT_FOREGROUND;
        case Color::Kind::Indexed: return INDEXED_COLORS.fg[c.index];
        case Color::Kind::Rgb: return nearestPc({c.red, c.green, c.blue}, 16);
    }
    return 7;
}

// As pcForeground, of the eight colours a background may take.
uint8_t pcBackground(const Color& c) {
    switch (c.kind) {
        case Color::Kind::Default: return PC_DEFAULT_BACKGROUND;
        case Color::Kind::Indexed: return INDEXED_COLORS.bg[c.index];
        case Color::Kind::Rgb: return nearestPc({c.red, c.green, c.blue}, 8);
    }
    return 0;
}

// Latin letters with marks the code page lacks, as their base letters.
char32_t withoutMark(char32_t c) {
    static constexpr char LATIN1[] =
        "AAAAAAACEEEEIIII"
        "DNOOOOOxOUUUUYTs"
        "aaaaaaaceeeeiiii"
        "dnooooo/ouuuuyty";
    static constexpr char EXTENDED_A[] =
        "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTt"
        "TtTtUuUuUuUuUuUuWwYyYZzZzZzs";
    if (c >= 0xC0 && c <= 0xFF) return static_cast<unsigned char>(LATIN1[c - 0xC0]);
    if (c >= 0x100 && c <= 0x17F) return static_cast<unsigned char>(EXTENDED_A[c - 0x100]);
    return c;
}

// A close glyph for common characters the code page lacks.
int standIn(char32_t c) {
    switch (c) {
        case U'\u2018':
        case U'\u2019':
        case U'\u201A':
        case U'\u2032': return '\'';
        case U'\u201C':
        case U'\u201D':
        case U'\u201E':
        case U'\u2033': return '"';
        case U'\u2010':
        case U'\u2011':
        case U'\u2012':
        case U'\u2013':
        case U'\u2014':
        case U'\u2212': return '-';
        case U'\u2026': return '.';
        case U'\u00A9': return 'c';
        case U'\u00AE': return 'R';
        case U'\u2122': return 'T';
        case U'\u00D7': return 'x';
        case U'\u2264': return 0xF3;
        case U'\u2265': return 0xF2;
        case U'\u2500':
        case U'\u2501': return 0xC4;
        case U'\u2502':
        case U'\u2503': return 0xB3;
        default: break;
    }
    char32_t base = withoutMark(c);
    if (base != c) {
        int byte = platform::unicodeToCp437(base);
        if (byte >= 0) return byte;
    }
    return '?';
}

// The PC has one byte a cell: a wide character or one the code page lacks
// shows as a stand-in rather than as nothing.
uint8_t cp437Of(const Cell& cell) {
    if (cell.width == 0 || cell.chars[0] == 0) return ' ';
    if (cell.width == 2) return '?';
    if (cell.chars[0] >= 0x20 && cell.chars[0] < 0x7F) return static_cast<uint8_t>(cell.chars[0]);
    int byte = platform::unicodeToCp437(cell.chars[0]);
    if (byte < 0) byte = standIn(cell.chars[0]);
    return static_cast<uint8_t>(byte);
}

}  // namespace

uint8_t ansiColorOfPc(uint8_t pcColor) {
    static constexpr uint8_t SWAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return static_cast<uint8_t>((pcColor & 8) | SWAP[pcColor & 7]);
}

Cell displayCell(PcCell pc) {
    Cell cell;
    cell.chars[0] = platform::cp437ToUnicode(pc.character);
    // The terminal's own colours come into the video buffer as light grey on
    // black, so those two go back out as the terminal's own: a window's
    // blanks, which equal the mirrored blanks under them and are shown from
    // the model, then look like its letters.
    uint8_t fg = pc.attribute & 0x0F, bg = (pc.attribute >> 4) & 0x07;
    if (fg != PC_DEFAULT_FOREGROUND) cell.style.fg = Color::indexed(ansiColorOfPc(fg));
    if (bg != PC_DEFAULT_BACKGROUND) cell.style.bg = Color::indexed(ansiColorOfPc(bg));
    cell.style.blink = (pc.attribute & 0x80) != 0;
    return cell;
}

PcCell pcCell(const Cell& cell) {
    const Style& s = cell.style;
    uint8_t fg = pcForeground(s.fg);
    if (s.bold && fg < 8) fg = static_cast<uint8_t>(fg | 8);
    uint8_t bg = pcBackground(s.bg);
    if (s.reverse) {
        uint8_t was = fg;
        fg = bg;
        bg = was & 7;
    }
    uint8_t attribute = static_cast<uint8_t>(fg | bg << 4 | (s.blink ? 0x80 : 0));
    return {cp437Of(cell), attribute};
}

MirrorWindow placeMirror(int screenRows, int screenCols, int cursorRow, int cursorCol) {
    MirrorWindow w;
    w.rows = std::min(PC_ROWS, screenRows);
    w.cols = std::min(PC_COLS, screenCols);
    if (cursorRow < PC_ROWS && cursorCol < PC_COLS) return w;
    w.top = std::clamp(cursorRow - PC_ROWS / 2, 0, std::max(0, screenRows - PC_ROWS));
    w.left = std::clamp(cursorCol - PC_COLS / 2, 0, std::max(0, screenCols - PC_COLS));
    return w;
}

}  // namespace host
