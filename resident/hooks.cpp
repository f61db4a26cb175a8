#include "resident/hooks.h"

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "resident/kernel_box.h"
#include "resident/kernel_state.h"
#include "startup/patch_block.h"

namespace {
// Whether the held shift keys are those of the hot key.
bool shiftsMatch(uint8_t held, uint16_t mask) {
    if (mask >= HOT_EITHER_SHIFT && (held & (HOT_LEFT_SHIFT | HOT_RIGHT_SHIFT)))
        return (held & (HOT_CTRL | HOT_ALT)) == (mask & (HOT_CTRL | HOT_ALT));
    return held == mask;
}
}  // namespace

void keyboardHook(Regs& regs) {
    enableInterrupts();
    KernelState& state = kernelState();
    Regs chained = regs;
    callAsInterrupt(state.previousInt09, chained);

    const HotKeySpec& hotKey = patchBlock().hotKey;
    uint8_t held = biosShiftFlags() & 0x0F;
    if (!shiftsMatch(held, hotKey.shiftMask)) return;
    uint8_t scanCode = uint8_t(hotKey.scanCode);
    if (scanCode == 0) {
        state.popupPending = 1;
        return;
    }
    uint16_t oldest = 0;
    if (!biosKeyWaiting(&oldest) || (oldest >> 8) != scanCode) return;
    biosReadKey();
    state.popupPending = 1;
}

void timerHook(Regs& regs) {
    KernelState& state = kernelState();
    Regs chained = regs;
    callAsInterrupt(state.previousInt08, chained);

    disableInterrupts();
    if (state.popupActive) {
        state.popupPending = 0;
        return;
    }
    if (!state.popupPending) return;
    FarPtr inDos = state.inDosFlag;
    if ((peekByte(inDos.segment, inDos.offset) | state.diskBusy) == 0) {
        Regs idle;
        raiseInterrupt(0x28, idle);
    } else {
        soundAlarm();
    }
    state.popupPending = 0;
}

void diskHook(Regs& regs) {
    KernelState& state = kernelState();
    state.diskBusy = 1;
    callAsInterrupt(state.previousInt13, regs);
    state.diskBusy = 0;
}

void hookHardwareVectors() {
    KernelState& state = kernelState();
    state.previousInt13 = dosGetVector(0x13);
    state.previousInt08 = dosGetVector(0x08);
    state.previousInt09 = dosGetVector(0x09);
    dosSetVector(0x13, registerCodeHandler(DISK_HOOK_OFFSET, "diskHook", diskHook));
    FarPtr timer = registerCodeHandler(TIMER_HOOK_OFFSET, "timerHook", timerHook);
    disableInterrupts();
    dosSetVector(0x08, timer);
    enableInterrupts();
    dosSetVector(0x09, registerCodeHandler(KEYBOARD_HOOK_OFFSET, "keyboardHook", keyboardHook));
    state.inDosFlag = dosInDosAddress();
}
