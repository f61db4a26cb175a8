#include <cctype>
#include <cstdio>

#include "platform/addresses.h"
#include "platform/dos_kernel.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
// InDOS is raised for the length of a function, however it ends (a return,
// an exit that unwinds, a fault).
struct InDosScope {
    InDosScope() { adjustInDos(+1); }
    ~InDosScope() { adjustInDos(-1); }
    InDosScope(const InDosScope&) = delete;
    InDosScope& operator=(const InDosScope&) = delete;
};

void dispatch(Regs& regs) {
    switch (regs.ah()) {
        case 0x02: serveCharacterOutput(regs); break;  // display character
        case 0x09: serveStringOutput(regs); break;     // display string
        case 0x1A: serveSetDta(regs); break;           // set disk transfer area
        case 0x25: serveSetVector(regs); break;        // set interrupt vector
        case 0x2F: serveGetDta(regs); break;           // get disk transfer area
        case 0x31: serveKeepResident(regs); break;     // keep process resident
        case 0x34: serveInDosAddress(regs); break;     // get InDOS flag address
        case 0x35: serveGetVector(regs); break;        // get interrupt vector
        case 0x3C: serveCreate(regs); break;           // create file
        case 0x3D: serveOpen(regs); break;             // open file
        case 0x3E: serveClose(regs); break;            // close file
        case 0x3F: serveRead(regs); break;             // read file or device
        case 0x40: serveWrite(regs); break;            // write file or device
        case 0x41: serveDelete(regs); break;           // delete file
        case 0x42: serveSeek(regs); break;             // move file pointer
        case 0x48: serveAllocate(regs); break;         // allocate memory
        case 0x49: serveFree(regs); break;             // free memory
        case 0x4A: serveResize(regs); break;           // resize memory block
        case 0x4C: serveExit(regs); break;             // end process
        case 0x62: serveCurrentPsp(regs); break;       // get PSP address
        default: dosFail(regs, DOS_INVALID_FUNCTION); break;
    }
}

void int21(Regs& regs) {
    InDosScope inDos;
    enableInterrupts();
    dispatch(regs);
}
}  // namespace

DosState& dos() { return *machine().dos; }

void dosSucceed(Regs& regs) { regs.setCarry(false); }

void dosFail(Regs& regs, uint16_t error) {
    regs.ax = error;
    regs.setCarry(true);
}

uint8_t inDosCount() { return peekByte(DOS_DATA_SEGMENT, DOS_INDOS_FLAG); }

void adjustInDos(int delta) {
    int count = inDosCount() + delta;
    pokeByte(DOS_DATA_SEGMENT, DOS_INDOS_FLAG, uint8_t(count < 0 ? 0 : count > 0xFF ? 0xFF : count));
}

uint16_t currentPsp() { return peekWord(DOS_DATA_SEGMENT, DOS_CURRENT_PSP); }
void setCurrentPsp(uint16_t psp) { pokeWord(DOS_DATA_SEGMENT, DOS_CURRENT_PSP, psp); }
FarPtr currentDta() { return peekFar(DOS_DATA_SEGMENT, DOS_CURRENT_DTA); }
void setCurrentDta(FarPtr dta) { pokeFar(DOS_DATA_SEGMENT, DOS_CURRENT_DTA, dta); }
char currentDrive() { return char('A' + peekByte(DOS_DATA_SEGMENT, DOS_CURRENT_DRIVE)); }
void setCurrentDrive(char letter) {
    pokeByte(DOS_DATA_SEGMENT, DOS_CURRENT_DRIVE, uint8_t(std::toupper(uint8_t(letter)) - 'A'));
}

void installDispatcher() {
    writeVector(0x20,
                registerHandler({DOS_INT20_ENTRY, DOS_CODE_SEGMENT}, "DOS INT 20h", serveTerminate, DOS_DATA_SEGMENT));
    writeVector(0x21, registerHandler({DOS_INT21_ENTRY, DOS_CODE_SEGMENT}, "DOS INT 21h", int21, DOS_DATA_SEGMENT));
}

}  // namespace platform
