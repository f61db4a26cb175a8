#include "host/keys/key_encode.h"

#include "host/keys/key_table.h"
#include "host/keys/kitty_encode.h"

namespace host {
namespace {

constexpr std::string_view CSI = "\x1b[";
constexpr std::string_view SS3 = "\x1bO";

// A cursor-block key: CSI or SS3 (under DECCKM) and a letter, or with
// modifiers CSI 1;m letter.
std::string cursorKey(char letter, uint8_t mods, const HostedModes& modes) {
    if (mods) return std::string(CSI) + "1;" + std::to_string(1 + mods) + letter;
    return std::string(modes.applicationCursor ? SS3 : CSI) + letter;
}

// The editing keys and F5 to F12: CSI number ~, the modifiers as a second
// parameter only when there are any, as xterm leaves them out.
std::string tildeKey(int number, uint8_t mods) {
    std::string out = std::string(CSI) + std::to_string(number);
    if (mods) out += ";" + std::to_string(1 + mods);
    return out + "~";
}

// Keys sent as characters, which take Alt as an Esc prefix.
std::string characterKey(const KeyEvent& event, const KeyRow& row, const HostedModes& modes) {
    bool shift = event.mods & MOD_SHIFT;
    bool ctrl = event.mods & MOD_CTRL;
    switch (row.legacy) {
        case Legacy::Character:
            if (ctrl) return std::string(1, row.control);
            if (!event.text.empty()) return event.text;
            return std::string(1, shift ? row.shifted : row.normal);
        case Legacy::Control:
            if (shift && row.final) return std::string(CSI) + row.final;
            return std::string(1, ctrl ? row.control : row.normal);
        case Legacy::Keypad:
            if (modes.applicationKeypad) return std::string(SS3) + row.final;
            return std::string(1, row.normal);
        default: return event.key == Key::Text ? event.text : std::string();
    }
}

}  // namespace

std::string encodeKey(const KeyEvent& event, const HostedModes& modes) {
    if (modes.kittyFlags != 0) {
        if (std::optional<std::string> bytes = kittyKeyBytes(event, modes.kittyFlags)) return *bytes;
    }
    if (event.action == KeyAction::Release) return {};
    auto mods = uint8_t(event.mods & (MOD_SHIFT | MOD_ALT | MOD_CTRL));
    const KeyRow& row = keyRow(event.key);
    switch (row.legacy) {
        case Legacy::Cursor: return cursorKey(row.final, mods, modes);
        case Legacy::Ss3:
            if (mods) return std::string(CSI) + "1;" + std::to_string(1 + mods) + row.final;
            return std::string(SS3) + row.final;
        case Legacy::Tilde: return tildeKey(row.number, mods);
        default: break;
    }
    std::string bytes = characterKey(event, row, modes);
    if (!bytes.empty() && (mods & MOD_ALT)) bytes.insert(0, "\x1b");
    return bytes;
}

std::string encodePaste(std::string_view text, const HostedModes& modes) {
    if (!modes.bracketedPaste) return std::string(text);
    return "\x1b[200~" + std::string(text) + "\x1b[201~";
}

std::string encodeFocus(bool focusIn, const HostedModes& modes) {
    if (!modes.focusEvents) return {};
    return focusIn ? "\x1b[I" : "\x1b[O";
}

}  // namespace host
