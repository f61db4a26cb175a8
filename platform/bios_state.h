// The BIOS's own host-side state: what a real BIOS keeps in its ROM code
// and hardware rather than in the data area.
#pragma once
#include <cstdint>

namespace platform {

// Timer channel 2 and the speaker gate of port 61h.
struct SpeakerState {
    uint8_t accessMode = 3;     // of the last control word: 1 low byte, 2 high byte, 3 both
    bool highByteNext = false;  // with access mode 3: the next data byte is the high one
    uint8_t lowByte = 0;
    uint16_t divisor = 0;  // 0 counts as 65536
    uint8_t port61 = 0;
    bool sounding = false;
    uint32_t soundingHz = 0;  // 0 for a click
    uint64_t soundStart = 0;  // loop turns when the present sound began
};

struct BiosState {
    bool retrace = false;  // what port 3DAh reports next
    SpeakerState speaker;
    bool driveNotReady[26] = {};  // by DOS drive number, A: = 0
    bool diskReleased = false;    // a held disk call may end
    // Keystrokes stored in the keyboard buffer and taken out of it, ever:
    // what became of a key's keystroke is told by these.
    uint32_t keystrokesStored = 0;
    uint32_t keystrokesTaken = 0;
};

}  // namespace platform
