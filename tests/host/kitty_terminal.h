// What a terminal speaking the kitty keyboard protocol sends for a key
// event with all of the session's flags on: every key as an escape code,
// with its event type, its shifted key and its text. A stand-in for such a
// terminal in tests.
#pragma once
#include <string>

#include "host/keys/key_decode.h"
#include "host/keys/key_table.h"

namespace kitty_terminal {

using host::Key;

// Keys sent as CSI 1;m letter, or CSI letter for a plain press.
inline char letterOf(Key key) {
    switch (key) {
        case Key::Up: return 'A';
        case Key::Down: return 'B';
        case Key::Right: return 'C';
        case Key::Left: return 'D';
        case Key::Home: return 'H';
        case Key::End: return 'F';
        case Key::KpBegin: return 'E';
        case Key::F1: return 'P';
        case Key::F2: return 'Q';
        case Key::F4: return 'S';
        default: return 0;
    }
}

// Keys sent as CSI number;m ~.
inline int tildeNumberOf(Key key) {
    switch (key) {
        case Key::Insert: return 2;
        case Key::Delete: return 3;
        case Key::PageUp: return 5;
        case Key::PageDown: return 6;
        case Key::F3: return 13;
        case Key::F5: return 15;
        case Key::F6: return 17;
        case Key::F7: return 18;
        case Key::F8: return 19;
        case Key::F9: return 20;
        case Key::F10: return 21;
        case Key::F11: return 23;
        case Key::F12: return 24;
        default: return 0;
    }
}

// The protocol's key code of any other key (the unshifted character of a
// character key), 0 for none.
inline int codeOf(Key key) {
    if (const host::KeyRow* k = host::charactersOf(key)) return k->normal;
    if (key >= Key::Kp0 && key <= Key::Kp9) return 57399 + int(key) - int(Key::Kp0);
    switch (key) {
        case Key::Esc: return 27;
        case Key::Enter: return 13;
        case Key::Tab: return 9;
        case Key::Backspace: return 127;
        case Key::CapsLock: return 57358;
        case Key::ScrollLock: return 57359;
        case Key::NumLock: return 57360;
        case Key::PrintScreen: return 57361;
        case Key::Pause: return 57362;
        case Key::Menu: return 57363;
        case Key::KpDecimal: return 57409;
        case Key::KpDivide: return 57410;
        case Key::KpMultiply: return 57411;
        case Key::KpSubtract: return 57412;
        case Key::KpAdd: return 57413;
        case Key::KpEnter: return 57414;
        case Key::KpLeft: return 57417;
        case Key::KpRight: return 57418;
        case Key::KpUp: return 57419;
        case Key::KpDown: return 57420;
        case Key::KpPageUp: return 57421;
        case Key::KpPageDown: return 57422;
        case Key::KpHome: return 57423;
        case Key::KpEnd: return 57424;
        case Key::KpInsert: return 57425;
        case Key::KpDelete: return 57426;
        case Key::LeftShift: return 57441;
        case Key::LeftCtrl: return 57442;
        case Key::LeftAlt: return 57443;
        case Key::LeftSuper: return 57444;
        case Key::RightShift: return 57447;
        case Key::RightCtrl: return 57448;
        case Key::RightAlt: return 57449;
        case Key::RightSuper: return 57450;
        default: return 0;
    }
}

// The modifiers and event type field; empty for a plain press.
inline std::string modifierField(const host::KeyEvent& e, bool always) {
    int type = e.action == host::KeyAction::Press ? 1 : e.action == host::KeyAction::Repeat ? 2 : 3;
    if (!always && e.mods == 0 && type == 1) return {};
    std::string field = std::to_string(1 + e.mods);
    if (type != 1) field += ":" + std::to_string(type);
    return field;
}

// The bytes for `e`; its text must be a single ASCII character or empty.
inline std::string keyBytes(const host::KeyEvent& e) {
    if (char letter = letterOf(e.key)) {
        std::string mods = modifierField(e, false);
        return "\x1b[" + (mods.empty() ? "" : "1;" + mods) + letter;
    }
    if (int number = tildeNumberOf(e.key)) {
        std::string mods = modifierField(e, false);
        return "\x1b[" + std::to_string(number) + (mods.empty() ? "" : ";" + mods) + "~";
    }
    std::string out = "\x1b[" + std::to_string(codeOf(e.key));
    const host::KeyRow* k = host::charactersOf(e.key);
    if (k && (e.mods & host::MOD_SHIFT) && k->shifted != k->normal) out += ":" + std::to_string(int(k->shifted));
    std::string mods = modifierField(e, !e.text.empty());
    if (!mods.empty()) out += ";" + mods;
    if (!e.text.empty()) out += ";" + std::to_string(int(uint8_t(e.text[0])));
    return out + "u";
}

}  // namespace kitty_terminal
