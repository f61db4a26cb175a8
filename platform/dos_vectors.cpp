/*
 * Serves the DOS calls for the transfer address, the interrupt vectors and the InDOS flag. Setters
 * take a far pointer in DS:DX, and getters return one in ES:BX.
 */
#include "platform/addresses.h"
#include "platform/dos_kernel.h"
#include "platform/machine.h"

namespace platform {

void serveSetDta(Regs& regs) {
    setCurrentDta({regs.dx, regs.ds});
    dosSucceed(regs);
}

void serveGetDta(Regs& regs) {
    FarPtr dta = currentDta();
    regs.es = dta.segment;
    regs.bx = dta.offset;
    dosSucceed(regs);
}

void serveSetVector(Regs& regs) {
    writeVector(regs.al(), {regs.dx, regs.ds});
    dosSucceed(regs);
}

void serveGetVector(Regs& regs) {
    FarPtr vector = readVector(regs.al());
    regs.es = vector.segment;
    regs.bx = vector.offset;
    dosSucceed(regs);
}

void serveInDosAddress(Regs& regs) {
    regs.es = DOS_DATA_SEGMENT;
    // The caller gets the flag's address, so it can read the flag later without a DOS call.
    regs.bx = DOS_INDOS_FLAG;
    dosSucceed(regs);
}

}  // namespace platform
