// Keys as a test presses them, and the BIOS keyboard buffer read and
// written as the BIOS does it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The make codes of a chord of key names joined by '+' ("lshift+F1",
// "ctrl+alt+F7", "Esc"); a single character without a key name of its own
// ("?") stands for the keys that type it; "grey" before a name ("greyleft")
// is that key sent after the E0 prefix, as the grey keys beside the keypad
// are. Throws std::invalid_argument for a name no key has.
std::vector<uint8_t> chordCodes(const std::string& chord);
// Presses the keys in order and releases them in reverse, as fingers do; a
// key after E0 is let go after E0 again.
void pressChord(const std::vector<uint8_t>& codes);
void pressChord(const std::string& chord);

// The keystrokes waiting in the BIOS buffer, oldest first.
std::vector<uint16_t> bufferedKeys();
// Puts a keystroke straight into the BIOS buffer, as the BIOS stores one
// that has no key of its own (a character typed with Alt and the keypad).
void putKeystroke(uint16_t scanAndCharacter);
