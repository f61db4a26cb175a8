#include "host/keys/kitty_encode.h"

#include "host/keys/key_table.h"
#include "host/keys/kitty_keyboard.h"
#include "unicode/utf8.h"

namespace host {
namespace {

constexpr uint8_t HELD = MOD_SHIFT | MOD_ALT | MOD_CTRL | MOD_SUPER;
constexpr uint8_t LOCKS = MOD_CAPS_LOCK | MOD_NUM_LOCK;

// What a key is to the protocol: its encodings differ by these.
enum class Kind : uint8_t { Nothing, Typing, Control, Escape, Keypad, Functional, Modifier };

Kind kindOf(const KeyRow& row) {
    Key key = row.key;
    if (key == Key::None) return Kind::Nothing;
    if (key == Key::Text || row.legacy == Legacy::Character) return Kind::Typing;
    if (key == Key::Esc) return Kind::Escape;
    if (row.legacy == Legacy::Control) return Kind::Control;
    // The keypad's Begin keeps its letter form, as kitty sends it.
    if (key >= Key::Kp0 && key <= Key::KpRight) return Kind::Keypad;
    if (key >= Key::CapsLock && key <= Key::ScrollLock) return Kind::Modifier;
    if (key >= Key::LeftShift) return Kind::Modifier;
    return Kind::Functional;
}

// The protocol's code of a typing key: the character it types unshifted in
// the user's layout where the terminal said, else in a US layout's, or for
// text no key of a US keyboard types, that text's character; 0 for no key
// known, where that character is a control or lies among the functional
// keys' codes.
int typingCode(const KeyEvent& e, const KeyRow& row) {
    if (e.code != 0) return int(e.code);
    if (row.legacy == Legacy::Character) return static_cast<unsigned char>(row.normal);
    if (e.text.empty()) return 0;
    char32_t c = unicode::decodeUtf8(e.text).codePoint;
    return c >= 0xA0 && !(c >= 0xE000 && c < 0xF900) ? int(c) : 0;
}

// Whether the protocol's text field can carry `text`: it never holds a
// control character.
bool textFieldHolds(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        unicode::Utf8Char c = unicode::decodeUtf8(text.substr(i));
        if (c.status != unicode::Utf8Status::Valid || c.codePoint < 0x20 || (c.codePoint >= 0x7F && c.codePoint < 0xA0))
            return false;
        i += c.length;
    }
    return true;
}

// CSI number [alternates] ; modifiers [: event type] [; text] final, with
// the parts left out that say nothing; a letter form drops its 1 too.
std::string csiForm(int number, char final, const std::string& alternates, uint8_t mods, KeyAction action, bool events,
                    const std::string& text) {
    bool withType = events && action != KeyAction::Press;
    bool modsField = mods != 0 || withType || !text.empty();
    std::string out = "\x1b[";
    if (number != 1 || modsField || (final == 'u' || final == '~')) out += std::to_string(number);
    out += alternates;
    if (modsField) out += ';';
    if (mods != 0 || withType) out += std::to_string(1 + mods);
    if (withType) out += action == KeyAction::Repeat ? ":2" : ":3";
    if (!text.empty()) out += ';' + text;
    out += final;
    return out;
}

// A functional key's form: its letter, F3 as 13 ~ (CSI R is also a cursor
// position report), its number and ~, or its code and u.
std::string functionalForm(const KeyRow& row, uint8_t mods, KeyAction action, bool events) {
    if (row.key == Key::F3) return csiForm(13, '~', {}, mods, action, events, {});
    if (row.legacy == Legacy::Cursor || row.legacy == Legacy::Ss3)
        return csiForm(1, row.final, {}, mods, action, events, {});
    if (row.legacy == Legacy::Tilde) return csiForm(row.number, '~', {}, mods, action, events, {});
    return csiForm(row.kittyCode, 'u', {}, mods, action, events, {});
}

// The shifted key where Shift is held and changes what the key types, and
// the key of a US layout where the user's layout types another character.
std::string alternatesOf(const KeyEvent& e, const KeyRow& row, int code) {
    int shifted = 0;
    if (e.mods & MOD_SHIFT) {
        if (e.shiftedCode != 0) shifted = int(e.shiftedCode);
        else if (row.legacy == Legacy::Character && row.shifted != row.normal)
            shifted = static_cast<unsigned char>(row.shifted);
    }
    int base = row.legacy == Legacy::Character && code != static_cast<unsigned char>(row.normal)
                   ? static_cast<unsigned char>(row.normal)
                   : 0;
    std::string out;
    if (shifted != 0 || base != 0) out += ':';
    if (shifted != 0) out += std::to_string(shifted);
    if (base != 0) out += ':' + std::to_string(base);
    return out;
}

std::string textField(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        unicode::Utf8Char c = unicode::decodeUtf8(std::string_view(text).substr(i));
        if (!out.empty()) out += ':';
        out += std::to_string(uint32_t(c.codePoint));
        i += c.length;
    }
    return out;
}

}  // namespace

std::optional<std::string> kittyKeyBytes(const KeyEvent& e, int flags) {
    bool events = flags & KITTY_EVENT_TYPES;
    bool allKeys = flags & KITTY_ALL_KEYS;
    bool distinct = flags & (KITTY_DISAMBIGUATE | KITTY_ALL_KEYS);
    bool release = e.action == KeyAction::Release;
    if (release && !events) return std::string();
    const KeyRow& row = keyRow(e.key);
    auto mods = uint8_t(e.mods & (HELD | LOCKS));
    bool chord = e.mods & (MOD_ALT | MOD_CTRL | MOD_SUPER);
    switch (kindOf(row)) {
        case Kind::Nothing: return std::string();
        case Kind::Modifier:
            if (!allKeys) return std::string();
            return csiForm(row.kittyCode, 'u', {}, mods, e.action, events, {});
        case Kind::Typing: {
            // A key that should type and types nothing is no report a
            // terminal makes; read back, its code would stand for its text.
            bool typesNone = e.text.empty() && !(row.legacy == Legacy::Character && (e.mods & (MOD_CTRL | MOD_ALT)));
            if (typesNone && !release) return std::string();
            int code = typingCode(e, row);
            if (code == 0) {
                // No key to report it by: its text, in the escape code where
                // the program asks for text there.
                if (release) return std::string();
                if (allKeys && (flags & KITTY_TEXT) && textFieldHolds(e.text))
                    return csiForm(0, 'u', {}, mods, e.action, events, textField(e.text));
                return e.text;
            }
            if (!allKeys) {
                // Text goes as text; a chord only when the flags tell it
                // apart, else as xterm sends it. The release of a key sent
                // as text leaves the lock modifiers out, as its text did.
                if (!release && (!chord || !distinct)) return std::nullopt;
                if (!chord) mods = uint8_t(e.mods & HELD);
            }
            std::string alternates = (flags & KITTY_ALTERNATE_KEYS) ? alternatesOf(e, row, code) : std::string();
            // A chord types nothing in the protocol's eyes: no text field.
            std::string text =
                allKeys && (flags & KITTY_TEXT) && !release && !chord ? textField(e.text) : std::string();
            return csiForm(code, 'u', alternates, mods, e.action, events, text);
        }
        case Kind::Control:
            if (allKeys || (distinct && (e.mods & HELD)))
                return csiForm(row.kittyCode, 'u', {}, mods, e.action, events, {});
            // Enter, Tab and Backspace alone stay as they were, with no
            // release, so that a shell still takes them after a program
            // left its flags on.
            if (release) return std::string();
            return std::nullopt;
        case Kind::Escape:
        case Kind::Keypad:
            if (!distinct && !release) return std::nullopt;
            return csiForm(row.kittyCode, 'u', {}, mods, e.action, events, {});
        case Kind::Functional:
            if (!distinct && !release) return std::nullopt;
            return functionalForm(row, mods, e.action, events);
    }
    return std::string();
}

}  // namespace host
