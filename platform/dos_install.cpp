#include <memory>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
constexpr char COMMAND_ENVIRONMENT[] = "COMSPEC=C:\\COMMAND.COM\0PATH=C:\\\0";  // and the closing zero

// The disk driver's header, which INT 24h hands its handler in BP:SI.
void writeBlockDeviceHeader() {
    pokeFar(DOS_DATA_SEGMENT, DOS_BLOCK_DEVICE, {0xFFFF, 0xFFFF});  // the last driver
    pokeWord(DOS_DATA_SEGMENT, DOS_BLOCK_DEVICE + 4, 0x0800);       // block device, open/close
    pokeByte(DOS_DATA_SEGMENT, DOS_BLOCK_DEVICE + 10, 26);          // units
}

// The command interpreter's PSP block and environment, first in the chain
// after DOS's own, with INT 2Eh pointing into its resident part.
void loadCommandInterpreter() {
    uint16_t largest = 0;
    uint16_t psp = allocateBlock(COMMAND_BLOCK_PARAGRAPHS, COMMAND_PSP, largest);
    uint16_t environment = allocateBlock(COMMAND_ENV_PARAGRAPHS, COMMAND_PSP, largest);
    if (psp != COMMAND_PSP || environment == 0)
        emulatorFault("the command interpreter's memory is not where it belongs");
    setBlockName(psp, "COMMAND");
    setBlockName(environment, "COMMAND");
    copyToMemory(environment, 0, COMMAND_ENVIRONMENT, sizeof COMMAND_ENVIRONMENT);
    buildPsp(psp, uint16_t(psp + COMMAND_BLOCK_PARAGRAPHS), psp, environment, "");
    initHandleTable(psp, 0);
    writeVector(0x2E, registerHandler({COMMAND_INT2E_ENTRY, psp}, "COMMAND INT 2Eh", runCommandLine, psp));
    setCurrentPsp(psp);
    setCurrentDta({PSP_COMMAND_TAIL, psp});
    machine().activeDs = psp;
    machine().activeCs = psp;
}
}  // namespace

void installDos(const MachineConfig& config) {
    Machine& m = machine();
    // A boot starts DOS afresh; the programs on the host and the host's
    // console stream are no part of the PC's state and stay.
    auto fresh = std::make_unique<DosState>();
    fresh->programs = std::move(m.dos->programs);
    fresh->consoleSink = std::move(m.dos->consoleSink);
    m.dos = std::move(fresh);
    installFileTable();
    installDispatcher();
    installIdle();
    writeBlockDeviceHeader();
    buildMemoryChain(uint16_t(COMMAND_PSP - 1 - (MCB_FIRST + 1)));
    loadCommandInterpreter();
    mapDefaultDrives(config);
    setCurrentDrive('C');
}

}  // namespace platform
