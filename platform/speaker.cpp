// Timer channel 2 and the speaker gate: ports 42h, 43h and 61h. With both
// low bits of port 61h set the speaker plays channel 2's square wave; with
// only the speaker bit set it gives one click. Each sound becomes a speaker
// event when it ends, its length counted in busy-loop turns.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/bios_state.h"
#include "platform/controls.h"
#include "platform/machine.h"

namespace platform {

namespace {
constexpr uint8_t CHANNEL_MASK = 0xC0;
constexpr uint8_t CHANNEL_2 = 0x80;
constexpr uint8_t GATE = 0x01;
constexpr uint8_t SPEAKER_DATA = 0x02;

SpeakerState& speaker() { return machine().bios->speaker; }

uint32_t toneHz(uint16_t divisor) { return TIMER_CLOCK_HZ / (divisor ? divisor : 0x10000u); }

// Ends the sound that no longer matches the port and the divisor, and
// starts the one that does.
void updateSound() {
    Machine& m = machine();
    SpeakerState& s = speaker();
    uint8_t bits = s.port61 & (GATE | SPEAKER_DATA);
    bool on = bits & SPEAKER_DATA;
    uint32_t hz = bits == (GATE | SPEAKER_DATA) ? toneHz(s.divisor) : 0;
    if (s.sounding && (!on || hz != s.soundingHz)) {
        m.speakerEvents.push_back({s.soundingHz, m.loopTurns - s.soundStart});
        s.sounding = false;
    }
    if (!s.sounding && on) {
        s.sounding = true;
        s.soundingHz = hz;
        s.soundStart = m.loopTurns;
    }
}

void writeControl(uint8_t value) {
    if ((value & CHANNEL_MASK) != CHANNEL_2) return;
    uint8_t access = (value >> 4) & 3;
    if (access == 0) return;  // a counter latch: nothing to keep
    speaker().accessMode = access;
    speaker().highByteNext = false;
}

void writeData(uint8_t value) {
    SpeakerState& s = speaker();
    switch (s.accessMode) {
        case 1: s.divisor = value; break;
        case 2: s.divisor = uint16_t(value << 8); break;
        default:
            if (!s.highByteNext) {
                s.lowByte = value;
                s.highByteNext = true;
                return;
            }
            s.divisor = uint16_t(value << 8 | s.lowByte);
            s.highByteNext = false;
            break;
    }
    updateSound();
}
}  // namespace

void installSpeakerPorts() {
    Machine& m = machine();
    m.portWriters[PORT_TIMER_CONTROL] = writeControl;
    m.portWriters[PORT_TIMER2_DATA] = writeData;
    m.portWriters[PORT_SPEAKER] = [](uint8_t value) {
        speaker().port61 = value;
        updateSound();
    };
    m.portReaders[PORT_SPEAKER] = [] { return speaker().port61; };
}

std::vector<SpeakerEvent> takeSpeakerEvents() {
    std::vector<SpeakerEvent> events;
    events.swap(machine().speakerEvents);
    return events;
}

}  // namespace platform
