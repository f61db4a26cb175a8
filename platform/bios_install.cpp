/*
 * Fills the interrupt vectors first, then the keyboard and tick fields of the data area, then the
 * ports, and sets the video mode last. Handlers are native functions registered under fixed far
 * addresses, so a vector can be compared with an entry address to tell whether it has been
 * redirected; `biosTimerIdle` works that way.
 */
#include "platform/bios_install.h"

#include <utility>

#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/bios_state.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/tick_clock.h"

namespace platform {

namespace {
// Where a PC/AT's ROM has these entry points.
constexpr FarPtr IRET_ENTRY{0xFF53, BIOS_CODE_SEGMENT};
constexpr FarPtr TIMER_ENTRY{0xFEA5, BIOS_CODE_SEGMENT};
constexpr FarPtr KEYBOARD_ENTRY{0xE987, BIOS_CODE_SEGMENT};
constexpr FarPtr VIDEO_ENTRY{0xF065, BIOS_CODE_SEGMENT};
constexpr FarPtr DISK_ENTRY{0xEC59, BIOS_CODE_SEGMENT};
constexpr FarPtr KEYBOARD_SERVICE_ENTRY{0xE82E, BIOS_CODE_SEGMENT};

// Registers the handler at `at` and points the vector to the address that registration returns,
// replacing what the vector held.
void hook(uint8_t vector, FarPtr at, const char* name, Handler run) {
    writeVector(vector, registerHandler(at, name, std::move(run), BDA_SEGMENT));
}
}  // namespace

void installBios() {
    // Every vector nobody has set yet returns at once, as after a PC's
    // power-on; the user timer hook INT 1Ch among them.
    registerHandler(
        IRET_ENTRY, "BIOS IRET", [](Regs&) {}, BDA_SEGMENT);
    // The counter is an `int` because a `uint8_t` would wrap from 255 to 0 and never end the loop.
    // Vectors already set are kept here.
    for (int vector = 0; vector < 256; vector++) {
        if (readVector(uint8_t(vector)) == FarPtr{}) writeVector(uint8_t(vector), IRET_ENTRY);
    }
    // Written even if it was set before, so `biosTimerIdle` finds no user hook after installation.
    writeVector(0x1C, IRET_ENTRY);
    hook(0x08, TIMER_ENTRY, "BIOS INT 08h timer", timerInterrupt);
    hook(0x09, KEYBOARD_ENTRY, "BIOS INT 09h keyboard", keyboardInterrupt);
    hook(0x10, VIDEO_ENTRY, "BIOS INT 10h video", videoService);
    hook(0x13, DISK_ENTRY, "BIOS INT 13h disk", diskService);
    hook(0x16, KEYBOARD_SERVICE_ENTRY, "BIOS INT 16h keyboard", keyboardService);

    // Equal head and tail mean an empty buffer.
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD, BDA_KEYBOARD_BUFFER);
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL, BDA_KEYBOARD_BUFFER);
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS, 0);
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS2, 0);
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS3, KBD3_ENHANCED);
    pokeDword(BDA_SEGMENT, BDA_TICK_COUNT, 0);
    pokeByte(BDA_SEGMENT, BDA_TICK_ROLLOVER, 0);

    installKeyboardPort();
    installSpeakerPorts();
    installVideoPorts();
    setVideoModeDirect(3);
}

FarPtr biosTimerEntry() { return TIMER_ENTRY; }

// True while INT 1Ch still leads to the empty handler and the speaker is silent; a program hooking
// that vector makes it false.
bool biosTimerIdle() { return readVector(0x1C) == IRET_ENTRY && !machine().bios->speaker.sounding; }

}  // namespace platform
