#include "host/keys/key_table.h"

#include <array>

namespace host {
namespace {

// clang-format off
constexpr CharacterKey CHARACTER_KEYS[] = {
    {Key::Backquote, '`', '~'},    {Key::Digit1, '1', '!'},       {Key::Digit2, '2', '@'},
    {Key::Digit3, '3', '#'},       {Key::Digit4, '4', '$'},       {Key::Digit5, '5', '%'},
    {Key::Digit6, '6', '^'},       {Key::Digit7, '7', '&'},       {Key::Digit8, '8', '*'},
    {Key::Digit9, '9', '('},       {Key::Digit0, '0', ')'},       {Key::Minus, '-', '_'},
    {Key::Equal, '=', '+'},        {Key::Q, 'q', 'Q'},            {Key::W, 'w', 'W'},
    {Key::E, 'e', 'E'},            {Key::R, 'r', 'R'},            {Key::T, 't', 'T'},
    {Key::Y, 'y', 'Y'},            {Key::U, 'u', 'U'},            {Key::I, 'i', 'I'},
    {Key::O, 'o', 'O'},            {Key::P, 'p', 'P'},            {Key::LeftBracket, '[', '{'},
    {Key::RightBracket, ']', '}'}, {Key::Backslash, '\\', '|'},   {Key::A, 'a', 'A'},
    {Key::S, 's', 'S'},            {Key::D, 'd', 'D'},            {Key::F, 'f', 'F'},
    {Key::G, 'g', 'G'},            {Key::H, 'h', 'H'},            {Key::J, 'j', 'J'},
    {Key::K, 'k', 'K'},            {Key::L, 'l', 'L'},            {Key::Semicolon, ';', ':'},
    {Key::Quote, '\'', '"'},       {Key::Z, 'z', 'Z'},            {Key::X, 'x', 'X'},
    {Key::C, 'c', 'C'},            {Key::V, 'v', 'V'},            {Key::B, 'b', 'B'},
    {Key::N, 'n', 'N'},            {Key::M, 'm', 'M'},            {Key::Comma, ',', '<'},
    {Key::Period, '.', '>'},       {Key::Slash, '/', '?'},        {Key::Space, ' ', ' '},
};
// clang-format on

// clang-format off
constexpr std::array<std::string_view, KEY_COUNT> KEY_NAMES = {
    "None", "Text",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Minus", "Equal", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "Backquote",
    "Comma", "Period", "Slash", "Space",
    "Esc", "Enter", "Tab", "Backspace",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Insert", "Delete", "Home", "End", "PageUp", "PageDown", "Up", "Down", "Left", "Right",
    "Kp0", "Kp1", "Kp2", "Kp3", "Kp4", "Kp5", "Kp6", "Kp7", "Kp8", "Kp9",
    "KpDecimal", "KpDivide", "KpMultiply", "KpSubtract", "KpAdd", "KpEnter",
    "KpInsert", "KpDelete", "KpHome", "KpEnd", "KpPageUp", "KpPageDown", "KpUp", "KpDown", "KpLeft", "KpRight",
    "KpBegin",
    "CapsLock", "NumLock", "ScrollLock", "PrintScreen", "Pause", "Menu",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "LeftSuper", "RightSuper",
};
// clang-format on

}  // namespace

const CharacterKey* characterKeyFor(char c, bool& shifted) {
    for (const CharacterKey& k : CHARACTER_KEYS) {
        if (k.normal == c || k.shifted == c) {
            shifted = k.normal != c;
            return &k;
        }
    }
    return nullptr;
}

const CharacterKey* charactersOf(Key key) {
    for (const CharacterKey& k : CHARACTER_KEYS) {
        if (k.key == key) return &k;
    }
    return nullptr;
}

std::string_view keyName(Key key) { return KEY_NAMES[size_t(key)]; }

}  // namespace host
