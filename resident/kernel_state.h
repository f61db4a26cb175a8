// The resident kernel's state record, in the program's data segment.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"

namespace resident {

struct KernelState {
    platform::Le16 popupPending;
    platform::Le16 popupActive;
    uint8_t diskBusy;
    platform::LeFar inDosFlag;
    platform::LeFar savedDta;
    uint8_t privateDta[128];
    platform::LeFar savedInt08;
    platform::LeFar savedInt09;
    platform::LeFar savedInt13;
    platform::LeFar savedInt28;
    platform::Le16 residentPsp;
    // The INT 24h vector in force when the pop-up began, until it ends.
    platform::LeFar savedInt24;
    // The handlers each hook replaced and passes control to.
    platform::LeFar previousInt08;
    platform::LeFar previousInt09;
    platform::LeFar previousInt13;
    // Where the critical-error handler lives, for the pop-up's DOS context.
    platform::LeFar criticalHandler;
};
static_assert(program::KERNEL_STATE_OFFSET + sizeof(KernelState) <= program::POPUP_STATE_OFFSET);

inline KernelState& kernelState() {
    return platform::recordAt<KernelState>(platform::programDataSegment(), program::KERNEL_STATE_OFFSET);
}
inline KernelState& kernelStateAt(uint16_t dataSegment) {
    return platform::recordAt<KernelState>(dataSegment, program::KERNEL_STATE_OFFSET);
}

// The vectors the resident copy takes over for as long as it is resident.
constexpr uint8_t KERNEL_VECTORS[] = {0x08, 0x09, 0x13, 0x28};

// Offsets of the kernel's native handlers in the program's code segment.
constexpr uint16_t KEYBOARD_HOOK_OFFSET = 0x0010;
constexpr uint16_t TIMER_HOOK_OFFSET = 0x0020;
constexpr uint16_t DISK_HOOK_OFFSET = 0x0030;
constexpr uint16_t CRITICAL_HANDLER_OFFSET = 0x0040;

}  // namespace resident
