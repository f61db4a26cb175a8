// Key events to the PC's keyboard: make and break scan codes (port 60h
// bytes) with the shift keys each event implies, and whether the outer
// terminal can report the configured hot key at all.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/keys/key_decode.h"

namespace host {

// The scan code of a key (its make code), 0 for a key the PC lacks.
uint8_t scanCodeOf(Key key);

// What the PC's keyboard holds down, kept between events.
struct PcKeyboard {
    bool releasesReported = false;     // the terminal reports releases (kitty's event types)
    std::array<bool, 128> held{};      // by scan code
    std::array<bool, 128> heldGrey{};  // held as a grey key, whose break follows E0
};

// The port 60h bytes for one key event, in order: makes and breaks that
// bring the PC's Shift, Ctrl and Alt to the event's modifiers (Shift as the
// left one unless a right Shift is held), then the key's make, or its break
// for a release, each after an E0 prefix for a grey key. Without reported
// releases every key and shift key is let go again at once, so nothing
// stays held.
std::vector<uint8_t> scanCodesFor(PcKeyboard& keyboard, const KeyEvent& key);
// Breaks for every key the PC holds, as when the terminal loses focus.
std::vector<uint8_t> releaseAllKeys(PcKeyboard& keyboard);
// Queues the bytes as keyboard interrupts of the current machine.
void deliverScanCodes(const std::vector<uint8_t>& codes);

// The hot key as the program's configuration holds it.
struct HotKey {
    uint16_t shiftMask = 0;
    uint16_t scanCode = 0;
};

enum class HotKeyReach : uint8_t {
    Reported,
    NeedsBareShiftKeys,  // shift keys alone: no key is reported for them
    NeedsRightShift,     // Right Shift (alone or with Left): Shift is otherwise the left one
    SentAsAnotherKey,    // Ctrl+Shift+letter as Ctrl+letter, Ctrl+I as Tab, rxvt's Shift+F1 as F11
};
// Whether the outer terminal can report the hot key; `kitty` when it took
// our kitty flags (bare shift keys need "all keys as escape codes"). The scan code may be a function key's plain code
// or the one installation made of it with the shift keys.
HotKeyReach hotKeyReach(HotKey hotKey, bool kitty, TerminalFamily family);
// The line the session shows once at start when the hot key cannot be reported; empty when it can.
std::string hotKeyNotice(HotKeyReach reach);

}  // namespace host
