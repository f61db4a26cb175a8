// A character cell of the hosted program's screen, as the screen model keeps
// it and the renderer draws it, and the cursor.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host {

// A colour as the hosted program chose it: the terminal's default, one of the
// 256 indexed colours (0-15 are the terminal's own palette) or true colour.
struct Color {
    enum class Kind : uint8_t { Default, Indexed, Rgb };
    Kind kind = Kind::Default;
    uint8_t index = 0;
    uint8_t red = 0, green = 0, blue = 0;

    static Color indexed(uint8_t i) { return {Kind::Indexed, i, 0, 0, 0}; }
    static Color rgb(uint8_t r, uint8_t g, uint8_t b) { return {Kind::Rgb, 0, r, g, b}; }
    bool operator==(const Color&) const = default;
};

// SGR 4:0 to 4:5, in their order.
enum class Underline : uint8_t { None, Single, Double, Curly, Dotted, Dashed };

struct Style {
    Color fg, bg;
    // The default for the text's colour; kept only while underlined.
    Color underlineColor;
    Underline underline = Underline::None;
    bool bold = false;
    bool dim = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
    bool conceal = false;
    bool operator==(const Style&) const = default;
};

// Base character and combining characters, as many as libvterm keeps.
constexpr int MAX_CHARS_PER_CELL = 6;

struct Cell {
    // chars[0] is the base character (U+0020 for a blank cell); the
    // combining characters follow; unused entries are zero.
    char32_t chars[MAX_CHARS_PER_CELL] = {U' ', 0, 0, 0, 0, 0};
    // The number of the hyperlink the cell is part of in the model's link
    // table; 0 for none.
    uint16_t link = 0;
    // 1, or 2 for the left half of a wide character; 0 for its right half,
    // which holds no character of its own.
    uint8_t width = 1;
    Style style;
    // Frames compare many cells; the members are bytes laid out without
    // padding between them, so one memcmp compares them all.
    bool operator==(const Cell& other) const;
};

inline bool Cell::operator==(const Cell& other) const {
    return std::memcmp(this, &other, offsetof(Cell, style) + sizeof(Style)) == 0;
}
static_assert(sizeof(Style) == 3 * sizeof(Color) + 8 && sizeof(Color) == 5, "Style holds only bytes");
static_assert(offsetof(Cell, link) == sizeof(Cell::chars) && offsetof(Cell, width) == offsetof(Cell, link) + 2 &&
                  offsetof(Cell, style) == offsetof(Cell, width) + 1,
              "Cell has no padding before its style");

// A blank cell in `style`, as an erase leaves it.
inline Cell blankCell(const Style& style = {}) {
    Cell c;
    c.style = style;
    return c;
}

enum class CursorShape : uint8_t { Block, Underline, Bar };

struct Cursor {
    int row = 0;
    int col = 0;
    bool visible = true;
    CursorShape shape = CursorShape::Block;
    bool blink = true;
    bool operator==(const Cursor&) const = default;
};

}  // namespace host
