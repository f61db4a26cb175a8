/*
 * Runs a requested pop-up from inside INT 28h. popupGuard turns the interrupt away while
 * popupActive is set; popupEntry takes up popupPending, checks screen mode and disk, and brackets
 * the pop-up with enterDosContext and leaveDosContext, which keep the interrupted program's DTA
 * and INT 24h vector in the kernel state.
 */
#include "resident/popup_entry.h"

#include "helpdata/popup_driver.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "resident/kernel_box.h"
#include "resident/kernel_state.h"

namespace resident {

platform::InterceptResult popupGuard(platform::Regs&) {
    return kernelState().popupActive ? platform::InterceptResult::Return : platform::InterceptResult::PassOn;
}

platform::InterceptResult popupEntry(platform::Regs&) {
    KernelState& state = kernelState();
    if (state.popupPending == 0) return platform::InterceptResult::PassOn;
    if (state.popupActive == 1) return platform::InterceptResult::PassOn;
    // Set before the pop-up runs, so that an INT 28h during it stops at the guard. Both ways out
    // below must clear it, or no later pop-up could start.
    state.popupActive = 1;
    // A request of 1 is used up even if the check then refuses it, so the alarm does not sound
    // again at the next INT 28h.
    if (state.popupPending == 1) state.popupPending = 0;
    if (popupPrecheck() != 0) {
        soundAlarm();
        state.popupActive = 0;
        return platform::InterceptResult::PassOn;
    }
    enterDosContext();
    helpdata::runPopup();
    leaveDosContext();
    state.popupActive = 0;
    return platform::InterceptResult::PassOn;
}

int16_t popupPrecheck() {
    int8_t mode = int8_t(platform::biosVideoMode());
    if (mode > 4 && mode != platform::VIDEO_MODE_MONO) return 2;
    return kernelState().diskBusy;
}

void enterDosContext() {
    KernelState& state = kernelState();
    state.savedDta = platform::dosGetDta();
    platform::dosSetDta(
        {uint16_t(program::KERNEL_STATE_OFFSET + offsetof(KernelState, privateDta)), platform::programDataSegment()});
    state.savedInt24 = platform::dosGetVector(0x24);
    platform::dosSetVector(0x24, state.criticalHandler);
}

void leaveDosContext() {
    KernelState& state = kernelState();
    platform::dosSetDta(state.savedDta);
    platform::dosSetVector(0x24, state.savedInt24);
}

}  // namespace resident
