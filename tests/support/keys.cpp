/*
 * Turns chord names into make codes, plays them as presses and releases, and reads or fills the
 * BIOS keyboard buffer directly. A grey key travels through the code list as two entries, the E0
 * prefix and its scan code, and both loops of pressChord rely on that pairing.
 */
#include "tests/support/keys.h"

#include <stdexcept>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"

using namespace platform;

namespace {
// The slot after `slot`, wrapping as the BIOS does: anything from the
// buffer's end on goes back to its start.
uint16_t nextSlot(uint16_t slot) {
    slot = uint16_t(slot + 2);
    return slot >= BDA_KEYBOARD_BUFFER_END ? BDA_KEYBOARD_BUFFER : slot;
}
}  // namespace

std::vector<uint8_t> chordCodes(const std::string& chord) {
    std::vector<uint8_t> codes;
    size_t from = 0;
    while (from <= chord.size()) {
        // A '+' at a part's start belongs to the part: "ctrl++" is Ctrl
        // with the keys that type '+'.
        size_t plus = chord.find('+', from + 1);
        if (plus == std::string::npos) plus = chord.size();
        std::string part = chord.substr(from, plus - from);
        int scan = scanCodeForName(part);
        int greyScan = part.starts_with("grey") ? scanCodeForName(part.substr(4)) : -1;
        if (greyScan >= 0) {
            codes.push_back(SCAN_PREFIX_GREY);
            codes.push_back(uint8_t(greyScan));
        } else if (scan >= 0) {
            codes.push_back(uint8_t(scan));
        } else {
            // A character may need several keys, such as Shift and another, and their codes are
            // added in pressing order.
            std::vector<uint8_t> typed = part.size() == 1 ? keysForCharacter(part[0]) : std::vector<uint8_t>{};
            if (typed.empty()) throw std::invalid_argument("no key for '" + part + "' in '" + chord + "'");
            codes.insert(codes.end(), typed.begin(), typed.end());
        }
        from = plus + 1;
    }
    return codes;
}

void pressChord(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) {
        if (code == SCAN_PREFIX_GREY) {
            sendKeyboardByte(code);
        } else {
            pressKey(code);
        }
    }
    // Counts down with the test before the decrement, so index 0 is handled and the unsigned
    // counter does not wrap inside the loop. For E0 4B it sends E0 and then releases 4B; the
    // prefix has no release of its own.
    for (size_t i = codes.size(); i-- > 0;) {
        if (codes[i] == SCAN_PREFIX_GREY) continue;
        if (i > 0 && codes[i - 1] == SCAN_PREFIX_GREY) sendKeyboardByte(SCAN_PREFIX_GREY);
        releaseKey(codes[i]);
    }
}

void pressChord(const std::string& chord) { pressChord(chordCodes(chord)); }

std::vector<uint16_t> bufferedKeys() {
    std::vector<uint16_t> keys;
    uint16_t head = peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD);
    uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
    // Equal head and tail mean an empty buffer. The head in memory is not moved, so the keystrokes
    // stay there for the program.
    while (head != tail) {
        keys.push_back(peekWord(BDA_SEGMENT, head));
        head = nextSlot(head);
    }
    return keys;
}

void putKeystroke(uint16_t scanAndCharacter) {
    uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
    pokeWord(BDA_SEGMENT, tail, scanAndCharacter);
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL, nextSlot(tail));
}
