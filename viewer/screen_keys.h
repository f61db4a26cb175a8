// The viewer's keyboard and its one sound.
#pragma once
#include <cstdint>

namespace viewer {

// Waits for a keystroke, giving DOS idle time (INT 28h) while none waits:
// scan code in the high byte, character in the low byte.
uint16_t waitKey();

constexpr uint64_t CLICK_LOOP_TURNS = 40;

// One click of the PC speaker: the speaker data bit pulsed by hand with the
// timer gate off, then port 61h as it was.
void click();

}  // namespace viewer
