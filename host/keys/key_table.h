// The keys of a PC keyboard as far as a terminal reports them, one row a
// key: its name, the characters it types, its PC scan code, its kitty
// protocol code and the form xterm sends it in. The decoder, the encoder and
// the scan-code mapping all read their facts from these rows.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// A character key is named by its place on a US keyboard.
// clang-format off
enum class Key : uint8_t {
    None,
    Text,  // a character that no key of a US keyboard types
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    Minus, Equal, LeftBracket, RightBracket, Backslash, Semicolon, Quote, Backquote,
    Comma, Period, Slash, Space,
    Esc, Enter, Tab, Backspace,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Insert, Delete, Home, End, PageUp, PageDown, Up, Down, Left, Right,
    // The keypad with Num Lock on, then its keys with Num Lock off.
    Kp0, Kp1, Kp2, Kp3, Kp4, Kp5, Kp6, Kp7, Kp8, Kp9,
    KpDecimal, KpDivide, KpMultiply, KpSubtract, KpAdd, KpEnter,
    KpInsert, KpDelete, KpHome, KpEnd, KpPageUp, KpPageDown, KpUp, KpDown, KpLeft, KpRight, KpBegin,
    CapsLock, NumLock, ScrollLock, PrintScreen, Pause, Menu,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt, LeftSuper, RightSuper,
};
// clang-format on
constexpr int KEY_COUNT = int(Key::RightSuper) + 1;

// How xterm sends a key without the kitty protocol. Modifiers go in as
// xterm's parameter (1 plus the MOD_* bits); Alt with a key sent as
// characters is an Esc before them.
enum class Legacy : uint8_t {
    None,       // nothing: a bare modifier, a lock key (Text sends the text it carries)
    Character,  // its characters; with Ctrl its control character
    Control,    // a control character of its own; with Shift CSI `final` where it has one
    Cursor,     // CSI `final`, SS3 `final` under DECCKM, CSI 1;m `final` with modifiers
    Ss3,        // SS3 `final`, CSI 1;m `final` with modifiers
    Tilde,      // CSI `number` ~, CSI `number`;m ~ with modifiers
    Keypad,     // its character, SS3 `final` under DECKPAM
};

struct KeyRow {
    Key key;
    std::string_view name;  // for messages and test output
    char normal;            // the character it types alone, 0 for none
    char shifted;           // with Shift
    char control;           // with Ctrl (Character and Control keys)
    uint8_t scanCode;       // its make code, 0 for a key the PC lacks
    int kittyCode;          // its code in CSI code u; 0 for a character key (its character) or one sent as xterm does
    Legacy legacy;
    char final = 0;
    uint8_t number = 0;
    bool grey = false;  // a grey key of the enhanced keyboard: its codes follow an E0 prefix
};

// Every key's row, in the order of `Key`.
std::span<const KeyRow> keyRows();
const KeyRow& keyRow(Key key);
// The character key that types `c` (ASCII), or nullptr; `shifted` tells
// whether it takes Shift.
const KeyRow* characterKeyFor(char c, bool& shifted);
// The row of a character key, or nullptr for another key.
const KeyRow* charactersOf(Key key);
// A key's name ("F1", "LeftShift", "Kp5"), for messages and test output.
std::string_view keyName(Key key);

}  // namespace host
