#include "host/keys/key_encode.h"

#include "host/keys/key_table.h"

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

std::string tildeKey(int number, uint8_t mods) {
    std::string out = std::string(CSI) + std::to_string(number);
    if (mods) out += ";" + std::to_string(1 + mods);
    return out + "~";
}

// What xterm sends for Ctrl with a character key: a control character
// where one belongs to the key, else the character itself.
char controlCharacter(const CharacterKey& k) {
    char c = k.normal;
    if (c >= 'a' && c <= 'z') return char(c - 'a' + 1);
    switch (c) {
        case ' ':
        case '2': return 0x00;
        case '[':
        case '3': return 0x1B;
        case '\\':
        case '4': return 0x1C;
        case ']':
        case '5': return 0x1D;
        case '6': return 0x1E;
        case '-':
        case '/':
        case '7': return 0x1F;
        case '8': return 0x7F;
        default: return c;
    }
}

// Keys that give a character (or Enter's CR) and take Alt as an Esc prefix.
std::string plainKey(const KeyEvent& event, const HostedModes& modes) {
    bool shift = event.mods & MOD_SHIFT;
    bool ctrl = event.mods & MOD_CTRL;
    if (event.key == Key::Text) return event.text;
    if (const CharacterKey* k = charactersOf(event.key)) {
        if (ctrl) return std::string(1, controlCharacter(*k));
        if (!event.text.empty()) return event.text;
        return std::string(1, shift ? k->shifted : k->normal);
    }
    if (event.key >= Key::Kp0 && event.key <= Key::KpEnter) {
        static constexpr char APPLICATION[] = "pqrstuvwxynojmkM";
        static constexpr char NORMAL[] = "0123456789./*-+\r";
        auto index = size_t(int(event.key) - int(Key::Kp0));
        if (modes.applicationKeypad) return std::string(SS3) + APPLICATION[index];
        return std::string(1, NORMAL[index]);
    }
    switch (event.key) {
        case Key::Esc: return "\x1b";
        case Key::Enter: return "\r";
        case Key::Tab: return shift ? std::string(CSI) + "Z" : "\t";
        case Key::Backspace: return ctrl ? "\x08" : "\x7f";
        default: return {};
    }
}

}  // namespace

std::string encodeKey(const KeyEvent& event, const HostedModes& modes) {
    if (event.action == KeyAction::Release) return {};
    auto mods = uint8_t(event.mods & (MOD_SHIFT | MOD_ALT | MOD_CTRL));
    switch (event.key) {
        case Key::Up:
        case Key::KpUp: return cursorKey('A', mods, modes);
        case Key::Down:
        case Key::KpDown: return cursorKey('B', mods, modes);
        case Key::Right:
        case Key::KpRight: return cursorKey('C', mods, modes);
        case Key::Left:
        case Key::KpLeft: return cursorKey('D', mods, modes);
        case Key::Home:
        case Key::KpHome: return cursorKey('H', mods, modes);
        case Key::End:
        case Key::KpEnd: return cursorKey('F', mods, modes);
        case Key::KpBegin: return cursorKey('E', mods, modes);
        case Key::Insert:
        case Key::KpInsert: return tildeKey(2, mods);
        case Key::Delete:
        case Key::KpDelete: return tildeKey(3, mods);
        case Key::PageUp:
        case Key::KpPageUp: return tildeKey(5, mods);
        case Key::PageDown:
        case Key::KpPageDown: return tildeKey(6, mods);
        case Key::F1:
        case Key::F2:
        case Key::F3:
        case Key::F4: {
            char letter = char('P' + int(event.key) - int(Key::F1));
            if (mods) return std::string(CSI) + "1;" + std::to_string(1 + mods) + letter;
            return std::string(SS3) + letter;
        }
        case Key::F5:
        case Key::F6:
        case Key::F7:
        case Key::F8:
        case Key::F9:
        case Key::F10:
        case Key::F11:
        case Key::F12: {
            static constexpr int NUMBERS[] = {15, 17, 18, 19, 20, 21, 23, 24};
            return tildeKey(NUMBERS[int(event.key) - int(Key::F5)], mods);
        }
        default: break;
    }
    std::string bytes = plainKey(event, modes);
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
