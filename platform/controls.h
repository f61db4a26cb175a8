// What the outside world does to the PC: the event sources (the scripted
// simulator, the terminal session, tests) act through these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace platform {

struct MachineConfig {
    std::string driveC;  // host folder of drive C:, empty for none
};
// Boots the current machine: vectors, BIOS data area, video mode 3, DOS with
// the command interpreter's memory block.
void bootMachine(const MachineConfig& config);

// Keyboard: make and break codes, queued as keyboard interrupts.
void pressKey(uint8_t scanCode);
void releaseKey(uint8_t scanCode);
// The scan code of a key name ("lshift", "F1", "Esc", "a", "PgDn", "/"), or -1.
int scanCodeForName(std::string_view name);
// The make codes, with shifts, that type the character `c` on a US keyboard;
// empty when no key gives it.
std::vector<uint8_t> keysForCharacter(char c);

// Time: one timer interrupt queued per tick.
void queueTicks(int count);

// Video.
void setVideoMode(uint8_t mode);
uint16_t currentVideoSegment();
// The character rows of the screen as UTF-8 (code page 437), a zero byte
// shown as a blank, trailing blanks cut.
std::vector<std::string> screenRows();

// Speaker events since the last call.
std::vector<SpeakerEvent> takeSpeakerEvents();

// Disk: a disk call that stays in progress (inside INT 13h) until released;
// `holdDiskCall` returns only when `releaseDiskCall` has been called by the
// event source meanwhile.
void holdDiskCall();
void releaseDiskCall();

// DOS.
void mapDrive(char letter, const std::string& hostDir);
bool setCurrentDirectory(const std::string& dosPath);  // also changes drive with "D:\..."
void setDriveReady(char letter, bool ready);
void holdInDos(bool held);
void setPromptWaiting(bool waiting);
bool promptWaiting();
// One INT 28h as DOS raises it while it waits for console input.
void dosIdleCall();
// The memory control block chain, a line a block.
std::vector<std::string> memoryChainLines();

// Runs the machine at the command interpreter's level: advances the source
// until it has nothing left, delivering interrupts and, while the prompt
// waits, making the idle calls between deliveries.
void runTopLevel(EventSource& source);

}  // namespace platform
