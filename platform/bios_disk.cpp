// INT 13h, the disk BIOS. DOS raises it for every file transfer with the
// DOS drive number in DL, so that a disk hook sees each access; the data
// itself moves through DOS's host files. A verify runs as long as the event
// source lets it: that is how a disk call is held in progress.
#include "platform/bios_disk.h"

#include <cctype>

#include "platform/bios_handlers.h"
#include "platform/bios_state.h"
#include "platform/controls.h"
#include "platform/machine.h"

namespace platform {

namespace {
constexpr uint8_t STATUS_OK = 0x00;
constexpr uint8_t STATUS_BAD_COMMAND = 0x01;
constexpr uint8_t STATUS_NOT_READY = 0x80;
constexpr uint8_t DRIVE_COUNT = 26;
constexpr uint8_t HELD_CALL_DRIVE = 2;  // C:

int driveNumber(char letter) {
    int upper = std::toupper(uint8_t(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

uint8_t transferStatus(uint8_t drive) {
    if (drive >= DRIVE_COUNT) return STATUS_BAD_COMMAND;
    return machine().bios->driveNotReady[drive] ? STATUS_NOT_READY : STATUS_OK;
}

void finish(Regs& regs, uint8_t status) {
    regs.setAh(status);
    regs.setCarry(status != STATUS_OK);
}
}  // namespace

void diskService(Regs& regs) {
    switch (regs.ah()) {
        case 0x00:  // reset
            finish(regs, STATUS_OK);
            break;
        case 0x02:  // read sectors
        case 0x03:  // write sectors
            finish(regs, transferStatus(regs.dl()));
            break;
        case 0x04:  // verify sectors
            enableInterrupts();
            while (!machine().bios->diskReleased) waitForEvent();
            machine().bios->diskReleased = false;
            finish(regs, transferStatus(regs.dl()));
            break;
        default: finish(regs, STATUS_BAD_COMMAND); break;
    }
}

bool driveReady(char letter) {
    int drive = driveNumber(letter);
    return drive >= 0 && !machine().bios->driveNotReady[drive];
}

void setDriveReady(char letter, bool ready) {
    int drive = driveNumber(letter);
    if (drive >= 0) machine().bios->driveNotReady[drive] = !ready;
}

void holdDiskCall() {
    machine().bios->diskReleased = false;
    Regs regs;
    regs.setAh(0x04);
    regs.setAl(1);
    regs.setDl(HELD_CALL_DRIVE);
    raiseInterrupt(0x13, regs);
}

void releaseDiskCall() { machine().bios->diskReleased = true; }

}  // namespace platform
