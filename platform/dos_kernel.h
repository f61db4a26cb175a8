// What the files of the DOS kernel share: its state, its data in emulated
// memory, and the services each file gives the INT 21h dispatcher.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_state.h"
#include "platform/registers.h"

namespace platform {

struct MachineConfig;

DosState& dos();

// Results of an INT 21h function: carry clear, or carry set and the DOS
// error code in AX.
void dosSucceed(Regs& regs);
void dosFail(Regs& regs, uint16_t error);

// Kernel data in emulated memory.
uint8_t inDosCount();
void adjustInDos(int delta);
uint16_t currentPsp();
void setCurrentPsp(uint16_t psp);
FarPtr currentDta();
void setCurrentDta(FarPtr dta);
char currentDrive();
void setCurrentDrive(char letter);

// Installs DOS on a machine whose vectors point at the default IRET.
void installDos(const MachineConfig& config);
void installDispatcher();

// Console (dos_console.cpp).
void consoleWrite(std::string_view text);
uint16_t consoleRead(FarPtr buffer, uint16_t count);
void serveCharacterOutput(Regs& regs);  // 02h
void serveStringOutput(Regs& regs);     // 09h

// Vectors, DTA, InDOS (dos_vectors.cpp).
void serveSetDta(Regs& regs);        // 1Ah
void serveSetVector(Regs& regs);     // 25h
void serveGetDta(Regs& regs);        // 2Fh
void serveInDosAddress(Regs& regs);  // 34h
void serveGetVector(Regs& regs);     // 35h

// Paths and drives (dos_paths.cpp).
struct ResolvedPath {
    uint16_t error = 0;  // 0, or DOS_PATH_NOT_FOUND
    char drive = 'C';
    std::string hostPath;
    std::vector<std::string> components;  // host names below the drive's root
    bool exists = false;                  // the last component matched an entry on the host
};
ResolvedPath resolvePath(std::string_view dosPath);
void mapDefaultDrives(const MachineConfig& config);

// Files (dos_files.cpp).
void installFileTable();
void initHandleTable(uint16_t psp, uint16_t parentPsp);
void closeProcessFiles(uint16_t psp);
void serveCreate(Regs& regs);  // 3Ch
void serveOpen(Regs& regs);    // 3Dh
void serveClose(Regs& regs);   // 3Eh
void serveRead(Regs& regs);    // 3Fh
void serveWrite(Regs& regs);   // 40h
void serveDelete(Regs& regs);  // 41h
void serveSeek(Regs& regs);    // 42h

// Memory chain (dos_memory.cpp).
void buildMemoryChain(uint16_t dosParagraphs);
// A new block for `owner`: its segment, or 0 with the largest free size.
uint16_t allocateBlock(uint16_t paragraphs, uint16_t owner, uint16_t& largest);
uint16_t freeBlock(uint16_t segment);  // 0, or the error code
uint16_t resizeBlock(uint16_t segment, uint16_t paragraphs, uint16_t& largest);
void freeBlocksOwnedBy(uint16_t owner);
void setBlockName(uint16_t segment, std::string_view name);
uint16_t blockSize(uint16_t segment);
void serveAllocate(Regs& regs);  // 48h
void serveFree(Regs& regs);      // 49h
void serveResize(Regs& regs);    // 4Ah

// Processes (dos_process.cpp).
void buildPsp(uint16_t psp, uint16_t memoryTop, uint16_t parentPsp, uint16_t environment, std::string_view commandTail);
void serveTerminate(Regs& regs);     // INT 20h
void serveKeepResident(Regs& regs);  // 31h
void serveExit(Regs& regs);          // 4Ch
void serveCurrentPsp(Regs& regs);    // 62h
void forgetProcessesIn(uint16_t segment, uint16_t paragraphs);
void runCommandLine(Regs& regs);  // INT 2Eh

// Idle (dos_idle.cpp).
void installIdle();

}  // namespace platform
