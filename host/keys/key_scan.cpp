#include "host/keys/key_scan.h"

#include "platform/controls.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"

namespace host {
namespace {

using platform::SCAN_ALT;
using platform::SCAN_BREAK_BIT;
using platform::SCAN_CTRL;
using platform::SCAN_LEFT_SHIFT;
using platform::SCAN_RIGHT_SHIFT;

// Either Shift key: an event's Shift is satisfied by either side.
bool isShift(uint8_t code) { return code == SCAN_LEFT_SHIFT || code == SCAN_RIGHT_SHIFT; }

// Presses the key and remembers it held, so its break can be sent later.
void make(PcKeyboard& keyboard, std::vector<uint8_t>& out, uint8_t code, bool grey = false) {
    if (grey) out.push_back(platform::SCAN_PREFIX_GREY);
    out.push_back(code);
    keyboard.held[code] = true;
    keyboard.heldGrey[code] = grey;
}

// Lets go of the key: its break code is the make code with bit 7 set.
void breakKey(PcKeyboard& keyboard, std::vector<uint8_t>& out, uint8_t code, bool grey = false) {
    if (grey) out.push_back(platform::SCAN_PREFIX_GREY);
    out.push_back(uint8_t(code | SCAN_BREAK_BIT));
    keyboard.held[code] = false;
    keyboard.heldGrey[code] = false;
}

// Holds or lets go of one of Ctrl and Alt as `wanted` says, unless the event
// is that key's own.
void follow(PcKeyboard& keyboard, std::vector<uint8_t>& out, uint8_t code, bool wanted, uint8_t eventCode) {
    if (code == eventCode) return;
    if (wanted && !keyboard.held[code]) make(keyboard, out, code);
    if (!wanted && keyboard.held[code]) breakKey(keyboard, out, code);
}

// Shift: a held one of either side satisfies the event; a new one is the left.
void followShift(PcKeyboard& keyboard, std::vector<uint8_t>& out, bool wanted, uint8_t eventCode) {
    bool eventIsShift = isShift(eventCode);
    if (wanted) {
        if (!eventIsShift && !keyboard.held[SCAN_LEFT_SHIFT] && !keyboard.held[SCAN_RIGHT_SHIFT])
            make(keyboard, out, SCAN_LEFT_SHIFT);
        return;
    }
    for (uint8_t code : {SCAN_LEFT_SHIFT, SCAN_RIGHT_SHIFT}) {
        if (code != eventCode && keyboard.held[code]) breakKey(keyboard, out, code);
    }
}

// The index of a function key F1 to F10 by its plain code or the codes the
// keyboard BIOS gives it with Shift, Ctrl or Alt; -1 for another key.
int functionKeyIndex(uint8_t code) {
    for (uint8_t first : {uint8_t(0x3B), uint8_t(0x54), uint8_t(0x5E), uint8_t(0x68)}) {
        if (code >= first && code < first + 10) return code - first;
    }
    return -1;
}

}  // namespace

uint8_t scanCodeOf(Key key) { return keyRow(key).scanCode; }

std::vector<uint8_t> scanCodesFor(PcKeyboard& keyboard, const KeyEvent& key) {
    std::vector<uint8_t> out;
    uint8_t code = scanCodeOf(key.key);
    if (code == 0) return out;
    followShift(keyboard, out, key.mods & MOD_SHIFT, code);
    follow(keyboard, out, SCAN_CTRL, key.mods & MOD_CTRL, code);
    follow(keyboard, out, SCAN_ALT, key.mods & MOD_ALT, code);
    bool grey = keyRow(key.key).grey;
    if (key.action == KeyAction::Release) {
        breakKey(keyboard, out, code, grey);
        return out;
    }
    make(keyboard, out, code, grey);
    if (!keyboard.releasesReported) {
        std::vector<uint8_t> breaks = releaseAllKeys(keyboard);
        out.insert(out.end(), breaks.begin(), breaks.end());
    }
    return out;
}

std::vector<uint8_t> releaseAllKeys(PcKeyboard& keyboard) {
    std::vector<uint8_t> out;
    // The key before the shift keys that went with it, as fingers leave them.
    for (size_t pass = 0; pass < 2; pass++) {
        for (size_t code = 0; code < keyboard.held.size(); code++) {
            auto c = uint8_t(code);
            bool shiftKey = isShift(c) || c == SCAN_CTRL || c == SCAN_ALT;
            if (keyboard.held[code] && shiftKey == (pass == 1)) breakKey(keyboard, out, c, keyboard.heldGrey[code]);
        }
    }
    return out;
}

void deliverScanCodes(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) platform::sendKeyboardByte(code);
}

HotKeyReach hotKeyReach(HotKey hotKey, bool kitty, TerminalFamily family) {
    if (kitty) return HotKeyReach::Reported;
    uint16_t mask = hotKey.shiftMask;
    auto code = uint8_t(hotKey.scanCode);
    bool either = mask >= program::HOT_EITHER_SHIFT;
    bool shift = either || (mask & (program::HOT_LEFT_SHIFT | program::HOT_RIGHT_SHIFT));
    if (code == 0) return mask ? HotKeyReach::NeedsBareShiftKeys : HotKeyReach::Reported;
    if (!either && (mask & program::HOT_RIGHT_SHIFT)) return HotKeyReach::NeedsRightShift;
    int function = functionKeyIndex(code);
    if (function >= 0) {
        bool clash = family == TerminalFamily::Rxvt && function < 2 && shift && !(mask & program::HOT_CTRL);
        return clash ? HotKeyReach::SentAsAnotherKey : HotKeyReach::Reported;
    }
    // xterm sends Ctrl with a letter as a control character, the same with
    // Shift or without, and Ctrl+I and Ctrl+M as Tab and Enter.
    bool ctrl = mask & program::HOT_CTRL;
    bool tabOrEnter = code == scanCodeOf(Key::I) || code == scanCodeOf(Key::M);
    if (ctrl && (shift || tabOrEnter)) return HotKeyReach::SentAsAnotherKey;
    return HotKeyReach::Reported;
}

std::string hotKeyNotice(HotKeyReach reach) {
    const char* what = nullptr;
    switch (reach) {
        case HotKeyReach::Reported: return {};
        case HotKeyReach::NeedsBareShiftKeys: what = "does not report shift keys pressed alone"; break;
        case HotKeyReach::NeedsRightShift: what = "does not tell the right Shift key from the left"; break;
        case HotKeyReach::SentAsAnotherKey: what = "sends the hot key as another key"; break;
    }
    return std::string("This terminal ") + what +
           ", so the hot key cannot be used here; a terminal with the kitty keyboard protocol can.";
}

}  // namespace host
