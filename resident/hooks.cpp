/*
 * Hooks the keyboard, timer and disk interrupts so that a hot key can call up the resident
 * program. The keyboard hook only records a request in the KernelState; the timer hook acts on it
 * at a later tick, raising INT 28h if neither DOS nor the disk is busy. Each hook calls the
 * handler it replaced, so hookHardwareVectors must save the old vectors before setting its own.
 */
#include "resident/hooks.h"

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/dos_state.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/tick_clock.h"
#include "program/patch_block.h"
#include "resident/kernel_box.h"
#include "resident/kernel_state.h"

namespace resident {

namespace {
// Whether the held shift keys are those of the hot key.
bool shiftsMatch(uint8_t held, uint16_t mask) {
    // With the either-Shift bit set in the mask, one Shift is as good as the other, but Ctrl and
    // Alt must still agree exactly. With no Shift held the comparison below fails, as the held
    // bits lie under 10h.
    if (mask >= program::HOT_EITHER_SHIFT && (held & (program::HOT_LEFT_SHIFT | program::HOT_RIGHT_SHIFT)))
        return (held & (program::HOT_CTRL | program::HOT_ALT)) == (mask & (program::HOT_CTRL | program::HOT_ALT));
    return held == mask;
}
}  // namespace

void keyboardHook(platform::Regs& regs) {
    platform::enableInterrupts();
    KernelState& state = kernelState();
    platform::Regs chained = regs;
    // The earlier handler runs first, so that the shift flags and the key buffer already reflect
    // this key when they are examined below.
    platform::callAsInterrupt(state.previousInt09, chained);

    const program::HotKeySpec& hotKey = program::patchBlock().hotKey;
    uint8_t held = platform::biosShiftFlags() & platform::KBD_SHIFT_KEYS;
    if (!shiftsMatch(held, hotKey.shiftMask)) return;
    uint8_t scanCode = uint8_t(hotKey.scanCode);
    // A scan code of 0 makes the shift keys alone the hot key.
    if (scanCode == 0) {
        state.popupPending = 1;
        return;
    }
    uint16_t oldest = 0;
    if (!platform::biosKeyWaiting(&oldest) || (oldest >> 8) != scanCode) return;
    // Takes the hot key out of the buffer, so that the interrupted program does not read it.
    platform::biosReadKey();
    state.popupPending = 1;
}

void timerHook(platform::Regs& regs) {
    KernelState& state = kernelState();
    platform::Regs chained = regs;
    platform::callAsInterrupt(state.previousInt08, chained);

    platform::disableInterrupts();
    if (state.popupActive) {
        state.popupPending = 0;
        return;
    }
    if (!state.popupPending) return;
    platform::FarPtr inDos = state.inDosFlag;
    // Either byte being nonzero means busy. The request is then dropped with an alarm, not kept
    // for a later tick.
    if ((platform::peekByte(inDos.segment, inDos.offset) | state.diskBusy) == 0) {
        platform::Regs idle;
        platform::raiseInterrupt(0x28, idle);
    } else {
        soundAlarm();
    }
    state.popupPending = 0;
}

// Finds the resident copy that owns the vector by its code segment and reads that copy's state,
// not the running program's. An unknown owner counts as not idle.
bool timerHookIdle(platform::FarPtr vector) {
    if (vector.offset != TIMER_HOOK_OFFSET) return false;
    for (const platform::ProcessRecord& record : platform::machine().dos->processes) {
        if (!record.resident || record.codeSegment != vector.segment) continue;
        const KernelState& state = kernelStateAt(record.dataSegment);
        return state.previousInt08 == platform::biosTimerEntry() && !state.popupPending;
    }
    return false;
}

void diskHook(platform::Regs& regs) {
    KernelState& state = kernelState();
    state.diskBusy = 1;
    // Passes the caller's own registers, not a copy as the other hooks do, so that the disk
    // results get back to it.
    platform::callAsInterrupt(state.previousInt13, regs);
    state.diskBusy = 0;
}

void hookHardwareVectors() {
    KernelState& state = kernelState();
    state.previousInt13 = platform::dosGetVector(0x13);
    state.previousInt08 = platform::dosGetVector(0x08);
    state.previousInt09 = platform::dosGetVector(0x09);
    platform::dosSetVector(0x13, platform::registerCodeHandler(DISK_HOOK_OFFSET, "diskHook", diskHook));
    platform::FarPtr timer = platform::registerCodeHandler(TIMER_HOOK_OFFSET, "timerHook", timerHook);
    platform::disableInterrupts();
    platform::dosSetVector(0x08, timer);
    platform::enableInterrupts();
    platform::dosSetVector(0x09, platform::registerCodeHandler(KEYBOARD_HOOK_OFFSET, "keyboardHook", keyboardHook));
    state.inDosFlag = platform::dosInDosAddress();
}

}  // namespace resident
