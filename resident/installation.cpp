#include "resident/installation.h"

#include <cstring>

#include "platform/addresses.h"
#include "platform/dos.h"
#include "platform/intercept.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"
#include "resident/hooks.h"
#include "resident/kernel_box.h"
#include "resident/kernel_state.h"
#include "resident/popup_entry.h"

namespace resident {

namespace {
constexpr int SIGNATURE_READ = 19;

// Puts back the four vectors as found at installation, for an installation
// that cannot go on.
void restoreVectors() {
    const KernelState& state = kernelState();
    platform::disableInterrupts();
    platform::writeVector(0x08, state.savedInt08);
    platform::writeVector(0x09, state.savedInt09);
    platform::writeVector(0x13, state.savedInt13);
    platform::writeVector(0x28, state.savedInt28);
    platform::enableInterrupts();
}
}  // namespace

uint16_t findResidentCopy() {
    uint16_t ownSegment = platform::programDataSegment();
    program::PatchBlock& own = program::patchBlock();
    own.signature[0] = 0x01;
    char wanted[SIGNATURE_READ + 1] = {};
    std::memcpy(wanted, own.signature, sizeof own.signature);
    for (uint16_t segment = RESIDENT_SCAN_START; segment < ownSegment; segment++) {
        char found[SIGNATURE_READ + 1] = {};
        platform::copyFromMemory(found, segment, program::PATCH_BLOCK_OFFSET, SIGNATURE_READ);
        if (std::strcmp(found, wanted) == 0) return segment;
    }
    return 0;
}

void convertFunctionKey() {
    program::HotKeySpec& hotKey = program::patchBlock().hotKey;
    uint8_t code = uint8_t(hotKey.scanCode);
    if (code < platform::SCAN_F1 || code > platform::SCAN_F10) return;
    uint16_t shifts = hotKey.shiftMask & program::HOT_SHIFT_KEYS;
    // A function key without Shift, Ctrl or Alt stays the plain key, which the
    // keyboard hook then matches with no shift key held.
    if (shifts == 0) return;
    // Alt counts before Ctrl, and Ctrl before Shift.
    uint8_t first = shifts <= (program::HOT_LEFT_SHIFT | program::HOT_RIGHT_SHIFT) ? platform::SCAN_SHIFT_F1
                    : shifts < program::HOT_ALT                                    ? platform::SCAN_CTRL_F1
                                                                                   : platform::SCAN_ALT_F1;
    hotKey.scanCode = uint16_t((hotKey.scanCode & 0xFF00) | uint8_t(code - platform::SCAN_F1 + first));
}

int installResident() {
    if (findResidentCopy() != 0) return INSTALL_ALREADY_LOADED;
    convertFunctionKey();

    KernelState& state = kernelState();
    state.residentPsp = platform::dosCurrentPsp();
    state.savedInt08 = platform::readVector(0x08);
    state.savedInt09 = platform::readVector(0x09);
    state.savedInt13 = platform::readVector(0x13);
    state.savedInt28 = platform::readVector(0x28);
    state.criticalHandler =
        platform::registerCodeHandler(CRITICAL_HANDLER_OFFSET, "criticalErrorHandler", criticalErrorHandler);

    // The guard must stand in front of the entry, or a second INT 28h during
    // a pop-up would run on the stack the pop-up stands on: without both
    // frames nothing is installed.
    if (platform::interceptVector(0x28, popupEntry, POPUP_ENTRY_STACK) != 0) return INSTALL_NO_MEMORY;
    if (platform::interceptVector(0x28, popupGuard, POPUP_GUARD_STACK) != 0) {
        restoreVectors();
        return INSTALL_NO_MEMORY;
    }
    hookHardwareVectors();

    int error = platform::dosKeepResident(platform::programParagraphsInUse());
    restoreVectors();
    return error;
}

}  // namespace resident
