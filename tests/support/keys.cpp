#include "tests/support/keys.h"

#include <stdexcept>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"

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
        if (scan >= 0) {
            codes.push_back(uint8_t(scan));
        } else {
            std::vector<uint8_t> typed = part.size() == 1 ? keysForCharacter(part[0]) : std::vector<uint8_t>{};
            if (typed.empty()) throw std::invalid_argument("no key for '" + part + "' in '" + chord + "'");
            codes.insert(codes.end(), typed.begin(), typed.end());
        }
        from = plus + 1;
    }
    return codes;
}

void pressChord(const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) pressKey(code);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) releaseKey(*it);
}

void pressChord(const std::string& chord) { pressChord(chordCodes(chord)); }

std::vector<uint16_t> bufferedKeys() {
    std::vector<uint16_t> keys;
    uint16_t head = peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD);
    uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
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
