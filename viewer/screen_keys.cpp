/*
 * Reads keys by polling the BIOS and drives the speaker through its port. Both calls hold up the
 * caller until they are done.
 */
#include "viewer/screen_keys.h"

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/machine.h"

namespace viewer {

namespace {
constexpr uint8_t DOS_IDLE_INTERRUPT = 0x28;
constexpr uint8_t SPEAKER_GATE_BITS = 0x03;  // timer gate and speaker data
constexpr uint8_t SPEAKER_DATA_BIT = 0x02;
}  // namespace

uint16_t waitKey() {
    while (!platform::biosKeyWaiting()) {
        platform::Regs regs;
        // Resident programs that hook this interrupt get their turn while the viewer waits.
        platform::raiseInterrupt(DOS_IDLE_INTERRUPT, regs);
    }
    return platform::biosReadKey();
}

void click() {
    uint8_t kept = platform::portIn(platform::PORT_SPEAKER);
    // Only the two speaker bits are changed, since the other bits of this port serve other
    // hardware.
    uint8_t off = uint8_t(kept & ~SPEAKER_GATE_BITS);
    platform::portOut(platform::PORT_SPEAKER, off);
    platform::busyLoop(CLICK_LOOP_TURNS);
    platform::portOut(platform::PORT_SPEAKER, uint8_t(off | SPEAKER_DATA_BIT));
    platform::busyLoop(CLICK_LOOP_TURNS);
    platform::portOut(platform::PORT_SPEAKER, kept);
}

}  // namespace viewer
