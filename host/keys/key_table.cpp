/*
 * Holds the one constant table of key facts and the lookups that read it. Rows are reached in two
 * ways: directly by using a `Key` value as the array index, or by searching for the row that types
 * a given character. The table is built at compile time and never changes, so the lookups share no
 * mutable state and need no set-up call. Compile-time checks guard what the lookups lean on: one
 * row for each key, in enum order, with no printable character claimed by two character keys. An
 * edit that breaks one of these stops the build instead of sending wrong bytes.
 */
#include "host/keys/key_table.h"

#include <iterator>

namespace host {
namespace {

using enum Legacy;
// Used for the Esc key itself and as the Ctrl character of 3 and of the left bracket, so encodeKey
// sends the same single byte for all three.
constexpr char ESC = '\x1b';
// Backspace alone sends this and Ctrl+Backspace sends 08h; Ctrl+8 also types it.
constexpr char DEL = '\x7f';

// clang-format off
constexpr KeyRow KEY_ROWS[] = {
    // key               name            chars        Ctrl    scan  kitty  legacy
    {Key::None,          "None",         0,    0,     0,      0,    0,     None},
    {Key::Text,          "Text",         0,    0,     0,      0,    0,     None},
    {Key::A,             "A",            'a',  'A',   '\x01', 0x1E, 0,     Character},
    {Key::B,             "B",            'b',  'B',   '\x02', 0x30, 0,     Character},
    {Key::C,             "C",            'c',  'C',   '\x03', 0x2E, 0,     Character},
    {Key::D,             "D",            'd',  'D',   '\x04', 0x20, 0,     Character},
    {Key::E,             "E",            'e',  'E',   '\x05', 0x12, 0,     Character},
    {Key::F,             "F",            'f',  'F',   '\x06', 0x21, 0,     Character},
    {Key::G,             "G",            'g',  'G',   '\x07', 0x22, 0,     Character},
    {Key::H,             "H",            'h',  'H',   '\x08', 0x23, 0,     Character},
    {Key::I,             "I",            'i',  'I',   '\x09', 0x17, 0,     Character},
    {Key::J,             "J",            'j',  'J',   '\x0a', 0x24, 0,     Character},
    {Key::K,             "K",            'k',  'K',   '\x0b', 0x25, 0,     Character},
    {Key::L,             "L",            'l',  'L',   '\x0c', 0x26, 0,     Character},
    {Key::M,             "M",            'm',  'M',   '\x0d', 0x32, 0,     Character},
    {Key::N,             "N",            'n',  'N',   '\x0e', 0x31, 0,     Character},
    {Key::O,             "O",            'o',  'O',   '\x0f', 0x18, 0,     Character},
    {Key::P,             "P",            'p',  'P',   '\x10', 0x19, 0,     Character},
    {Key::Q,             "Q",            'q',  'Q',   '\x11', 0x10, 0,     Character},
    {Key::R,             "R",            'r',  'R',   '\x12', 0x13, 0,     Character},
    {Key::S,             "S",            's',  'S',   '\x13', 0x1F, 0,     Character},
    {Key::T,             "T",            't',  'T',   '\x14', 0x14, 0,     Character},
    {Key::U,             "U",            'u',  'U',   '\x15', 0x16, 0,     Character},
    {Key::V,             "V",            'v',  'V',   '\x16', 0x2F, 0,     Character},
    {Key::W,             "W",            'w',  'W',   '\x17', 0x11, 0,     Character},
    {Key::X,             "X",            'x',  'X',   '\x18', 0x2D, 0,     Character},
    {Key::Y,             "Y",            'y',  'Y',   '\x19', 0x15, 0,     Character},
    {Key::Z,             "Z",            'z',  'Z',   '\x1a', 0x2C, 0,     Character},
    // Ctrl with a digit: the VT220's second way to type some controls.
    {Key::Digit0,        "0",            '0',  ')',   '0',    0x0B, 0,     Character},
    {Key::Digit1,        "1",            '1',  '!',   '1',    0x02, 0,     Character},
    {Key::Digit2,        "2",            '2',  '@',   '\x00', 0x03, 0,     Character},
    {Key::Digit3,        "3",            '3',  '#',   ESC,    0x04, 0,     Character},
    {Key::Digit4,        "4",            '4',  '$',   '\x1c', 0x05, 0,     Character},
    {Key::Digit5,        "5",            '5',  '%',   '\x1d', 0x06, 0,     Character},
    {Key::Digit6,        "6",            '6',  '^',   '\x1e', 0x07, 0,     Character},
    {Key::Digit7,        "7",            '7',  '&',   '\x1f', 0x08, 0,     Character},
    {Key::Digit8,        "8",            '8',  '*',   DEL,    0x09, 0,     Character},
    {Key::Digit9,        "9",            '9',  '(',   '9',    0x0A, 0,     Character},
    {Key::Minus,         "Minus",        '-',  '_',   '\x1f', 0x0C, 0,     Character},
    {Key::Equal,         "Equal",        '=',  '+',   '=',    0x0D, 0,     Character},
    {Key::LeftBracket,   "LeftBracket",  '[',  '{',   ESC,    0x1A, 0,     Character},
    {Key::RightBracket,  "RightBracket", ']',  '}',   '\x1d', 0x1B, 0,     Character},
    {Key::Backslash,     "Backslash",    '\\', '|',   '\x1c', 0x2B, 0,     Character},
    {Key::Semicolon,     "Semicolon",    ';',  ':',   ';',    0x27, 0,     Character},
    {Key::Quote,         "Quote",        '\'', '"',   '\'',   0x28, 0,     Character},
    {Key::Backquote,     "Backquote",    '`',  '~',   '`',    0x29, 0,     Character},
    {Key::Comma,         "Comma",        ',',  '<',   ',',    0x33, 0,     Character},
    {Key::Period,        "Period",       '.',  '>',   '.',    0x34, 0,     Character},
    {Key::Slash,         "Slash",        '/',  '?',   '\x1f', 0x35, 0,     Character},
    {Key::Space,         "Space",        ' ',  ' ',   '\x00', 0x39, 0,     Character},
    {Key::Esc,           "Esc",          ESC,  ESC,   ESC,    0x01, 27,    Control},
    {Key::Enter,         "Enter",        '\r', '\r',  '\r',   0x1C, 13,    Control},
    {Key::Tab,           "Tab",          '\t', '\t',  '\t',   0x0F, 9,     Control, 'Z'},
    {Key::Backspace,     "Backspace",    DEL,  DEL,   '\x08', 0x0E, 127,   Control},
    {Key::F1,            "F1",           0,    0,     0,      0x3B, 0,     Ss3, 'P'},
    {Key::F2,            "F2",           0,    0,     0,      0x3C, 0,     Ss3, 'Q'},
    {Key::F3,            "F3",           0,    0,     0,      0x3D, 0,     Ss3, 'R'},
    {Key::F4,            "F4",           0,    0,     0,      0x3E, 0,     Ss3, 'S'},
    {Key::F5,            "F5",           0,    0,     0,      0x3F, 0,     Tilde, 0, 15},
    {Key::F6,            "F6",           0,    0,     0,      0x40, 0,     Tilde, 0, 17},
    {Key::F7,            "F7",           0,    0,     0,      0x41, 0,     Tilde, 0, 18},
    {Key::F8,            "F8",           0,    0,     0,      0x42, 0,     Tilde, 0, 19},
    {Key::F9,            "F9",           0,    0,     0,      0x43, 0,     Tilde, 0, 20},
    {Key::F10,           "F10",          0,    0,     0,      0x44, 0,     Tilde, 0, 21},
    {Key::F11,           "F11",          0,    0,     0,      0x57, 0,     Tilde, 0, 23},
    {Key::F12,           "F12",          0,    0,     0,      0x58, 0,     Tilde, 0, 24},
    {Key::Insert,        "Insert",       0,    0,     0,      0x52, 0,     Tilde, 0, 2, true},
    {Key::Delete,        "Delete",       0,    0,     0,      0x53, 0,     Tilde, 0, 3, true},
    {Key::Home,          "Home",         0,    0,     0,      0x47, 0,     Cursor, 'H', 0, true},
    {Key::End,           "End",          0,    0,     0,      0x4F, 0,     Cursor, 'F', 0, true},
    {Key::PageUp,        "PageUp",       0,    0,     0,      0x49, 0,     Tilde, 0, 5, true},
    {Key::PageDown,      "PageDown",     0,    0,     0,      0x51, 0,     Tilde, 0, 6, true},
    {Key::Up,            "Up",           0,    0,     0,      0x48, 0,     Cursor, 'A', 0, true},
    {Key::Down,          "Down",         0,    0,     0,      0x50, 0,     Cursor, 'B', 0, true},
    {Key::Left,          "Left",         0,    0,     0,      0x4B, 0,     Cursor, 'D', 0, true},
    {Key::Right,         "Right",        0,    0,     0,      0x4D, 0,     Cursor, 'C', 0, true},
    // The keypad keys share the grey keys' scan codes, without the prefix.
    {Key::Kp0,           "Kp0",          '0',  '0',   0,      0x52, 57399, Keypad, 'p'},
    {Key::Kp1,           "Kp1",          '1',  '1',   0,      0x4F, 57400, Keypad, 'q'},
    {Key::Kp2,           "Kp2",          '2',  '2',   0,      0x50, 57401, Keypad, 'r'},
    {Key::Kp3,           "Kp3",          '3',  '3',   0,      0x51, 57402, Keypad, 's'},
    {Key::Kp4,           "Kp4",          '4',  '4',   0,      0x4B, 57403, Keypad, 't'},
    {Key::Kp5,           "Kp5",          '5',  '5',   0,      0x4C, 57404, Keypad, 'u'},
    {Key::Kp6,           "Kp6",          '6',  '6',   0,      0x4D, 57405, Keypad, 'v'},
    {Key::Kp7,           "Kp7",          '7',  '7',   0,      0x47, 57406, Keypad, 'w'},
    {Key::Kp8,           "Kp8",          '8',  '8',   0,      0x48, 57407, Keypad, 'x'},
    {Key::Kp9,           "Kp9",          '9',  '9',   0,      0x49, 57408, Keypad, 'y'},
    {Key::KpDecimal,     "KpDecimal",    '.',  '.',   0,      0x53, 57409, Keypad, 'n'},
    {Key::KpDivide,      "KpDivide",     '/',  '/',   0,      0x35, 57410, Keypad, 'o'},
    {Key::KpMultiply,    "KpMultiply",   '*',  '*',   0,      0x37, 57411, Keypad, 'j'},
    {Key::KpSubtract,    "KpSubtract",   '-',  '-',   0,      0x4A, 57412, Keypad, 'm'},
    {Key::KpAdd,         "KpAdd",        '+',  '+',   0,      0x4E, 57413, Keypad, 'k'},
    {Key::KpEnter,       "KpEnter",      '\r', '\r',  0,      0x1C, 57414, Keypad, 'M'},
    {Key::KpInsert,      "KpInsert",     0,    0,     0,      0x52, 57425, Tilde, 0, 2},
    {Key::KpDelete,      "KpDelete",     0,    0,     0,      0x53, 57426, Tilde, 0, 3},
    {Key::KpHome,        "KpHome",       0,    0,     0,      0x47, 57423, Cursor, 'H'},
    {Key::KpEnd,         "KpEnd",        0,    0,     0,      0x4F, 57424, Cursor, 'F'},
    {Key::KpPageUp,      "KpPageUp",     0,    0,     0,      0x49, 57421, Tilde, 0, 5},
    {Key::KpPageDown,    "KpPageDown",   0,    0,     0,      0x51, 57422, Tilde, 0, 6},
    {Key::KpUp,          "KpUp",         0,    0,     0,      0x48, 57419, Cursor, 'A'},
    {Key::KpDown,        "KpDown",       0,    0,     0,      0x50, 57420, Cursor, 'B'},
    {Key::KpLeft,        "KpLeft",       0,    0,     0,      0x4B, 57417, Cursor, 'D'},
    {Key::KpRight,       "KpRight",      0,    0,     0,      0x4D, 57418, Cursor, 'C'},
    {Key::KpBegin,       "KpBegin",      0,    0,     0,      0x4C, 57427, Cursor, 'E'},
    {Key::CapsLock,      "CapsLock",     0,    0,     0,      0x3A, 57358, None},
    {Key::NumLock,       "NumLock",      0,    0,     0,      0x45, 57360, None},
    {Key::ScrollLock,    "ScrollLock",   0,    0,     0,      0x46, 57359, None},
    {Key::PrintScreen,   "PrintScreen",  0,    0,     0,      0,    57361, None},
    {Key::Pause,         "Pause",        0,    0,     0,      0,    57362, None},
    {Key::Menu,          "Menu",         0,    0,     0,      0,    57363, None},
    {Key::LeftShift,     "LeftShift",    0,    0,     0,      0x2A, 57441, None},
    {Key::RightShift,    "RightShift",   0,    0,     0,      0x36, 57447, None},
    {Key::LeftCtrl,      "LeftCtrl",     0,    0,     0,      0x1D, 57442, None},
    {Key::RightCtrl,     "RightCtrl",    0,    0,     0,      0x1D, 57448, None},
    {Key::LeftAlt,       "LeftAlt",      0,    0,     0,      0x38, 57443, None},
    {Key::RightAlt,      "RightAlt",     0,    0,     0,      0x38, 57449, None},
    {Key::LeftSuper,     "LeftSuper",    0,    0,     0,      0,    57444, None},
    {Key::RightSuper,    "RightSuper",   0,    0,     0,      0,    57450, None},
};
// clang-format on

static_assert(std::size(KEY_ROWS) == KEY_COUNT, "one row for every key");

// Lookups index the rows by key.
constexpr bool rowsInKeyOrder() {
    // The array takes its length from its initialisers, so the size check above catches a missing
    // or extra row, while this loop catches two rows swapped or one row entered twice in place of
    // another.
    for (size_t i = 0; i < std::size(KEY_ROWS); i++) {
        // The index cast to `Key` must give back the row's own key. For example, None is 0, Text 1
        // and A to Z are 2 to 27, so Digit0 has to stand at index 28.
        if (KEY_ROWS[i].key != Key(i)) return false;
    }
    return true;
}
// A key added or moved in the enum needs its row added or moved to match. The enum's order matters
// beyond this table too: kindOf in the kitty encoder compares ranges such as Kp0 to KpRight.
static_assert(rowsInKeyOrder(), "the rows in the order of Key");

// The decoder makes a key of every printable ASCII character it reads.
constexpr bool everyCharacterTypedOnce() {
    // From space to tilde, 95 characters: 47 keys with two characters each, and Space with one.
    // DEL at 7Fh is left out because it counts as a control and is checked further down.
    for (int c = 0x20; c < 0x7F; c++) {
        int typing = 0;
        for (const KeyRow& row : KEY_ROWS) {
            // Only Character rows count. The keypad rows type digits and signs as well, so without
            // this test '5' would be found on both Digit5 and Kp5. A row adds at most one, which
            // lets Space carry the same character in both columns.
            if (row.legacy == Character && (row.normal == c || row.shifted == c)) typing++;
        }
        // Zero means a character no key types, and two or more would make the result of
        // characterKeyFor depend on the order of the rows.
        if (typing != 1) return false;
    }
    return true;
}
static_assert(everyCharacterTypedOnce(), "each printable ASCII character typed by one key");

// ... and of every C0 control and DEL.
constexpr bool typesControl(char c) {
    for (const KeyRow& row : KEY_ROWS) {
        // The two kinds keep their control in different columns: a Control key types it alone, a
        // Character key with Ctrl. Testing the kind also matters for NUL, since rows of other
        // kinds hold 0 in these columns to mean no character, whereas the 0 in the Ctrl column of
        // Digit2 and Space is a real NUL. Ctrl entries that are printable, such as the '0' of
        // Digit0, match nothing here because only controls are asked for.
        if ((row.legacy == Control && row.normal == c) || (row.legacy == Character && row.control == c)) return true;
    }
    return false;
}
constexpr bool everyControlTyped() {
    // Some controls hang on a single row: 1Eh is typed by Ctrl+6 alone, so changing that entry
    // fails the build. Others have several, such as 1Fh from Ctrl with 7, Minus or Slash.
    for (int c = 0; c < 0x20; c++) {
        if (!typesControl(char(c))) return false;
    }
    // DEL lies outside the C0 range of the loop, so it is asked for separately.
    return typesControl(DEL);
}
static_assert(everyControlTyped(), "each control character typed by some key");

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run.
std::span<const KeyRow> keyRows() { return KEY_ROWS; }

// A plain array index with no range check, so `key` must be one of the enumerators. None and Text
// have rows of their own, which is why callers can look up any event's key without testing for
// them first.
const KeyRow& keyRow(Key key) { return KEY_ROWS[size_t(key)]; }

// Finds a row by character rather than by key, with a linear search. A keypad key is never the
// answer: '5' gives Digit5. Control characters, DEL and bytes above 7Fh match no row and give
// nullptr.
const KeyRow* characterKeyFor(char c, bool& shifted) {
    for (const KeyRow& row : KEY_ROWS) {
        if (row.legacy == Character && (row.normal == c || row.shifted == c)) {
            // Set only on a match, so after nullptr the caller's variable still has its old value.
            // 'a' gives false and 'A' true, both with the row of Key::A; Space gives false, as its
            // unshifted column already matches.
            shifted = row.normal != c;
            return &row;
        }
    }
    return nullptr;
}

// Tests the row's kind, not whether its character columns are filled: Kp5, Enter and Esc have
// characters there and still give nullptr, as does Text, whose characters travel in the event.
const KeyRow* charactersOf(Key key) {
    const KeyRow& row = keyRow(key);
    return row.legacy == Character ? &row : nullptr;
}

// The view points at a string literal in the table, so a caller may keep it without copying.
std::string_view keyName(Key key) { return keyRow(key).name; }

}  // namespace host
