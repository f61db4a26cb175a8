// What the outside world does to the PC: the event sources (the scripted
// simulator, the terminal session, tests) act through these.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/process.h"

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
// One port 60h byte as the keyboard sends it: a make, a break or the E0
// prefix of a grey key's code.
void sendKeyboardByte(uint8_t code);
// What became of the keystroke of one key press delivered at the top level.
enum class KeystrokeFate : uint8_t {
    NoneMade,      // the key gives no keystroke (a shift key, F11, Ctrl+1...)
    LeftInBuffer,  // no hook took it: it has been taken out again
    TakenByHook,   // a keyboard hook took it out of the buffer (the hot key)
};
// Delivers a make code now and says what became of its keystroke. Only at
// the top level, with nothing queued ahead of it: the keystroke is the one
// in the buffer afterwards, and one left there is taken out, so that it
// never stands in front of the next key (a hook looks at the oldest).
KeystrokeFate pressKeySettled(uint8_t scanCode);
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
// Page 0 of the current mode's text buffer and the BIOS cursor, read and
// written directly, as a host mirrors a screen into them: no INT 10h is
// raised, so no hook sees it. Rows and columns outside the mode's screen
// read as a blank and are not written.
struct VideoCell {
    uint8_t character = 0x20;
    uint8_t attribute = 0x07;
    bool operator==(const VideoCell&) const = default;
};
VideoCell readVideoCell(int row, int column);
void writeVideoCell(int row, int column, VideoCell cell);
struct BiosCursor {
    uint8_t row = 0;
    uint8_t column = 0;
    uint16_t shape = 0;  // start line high byte, end line low byte
    bool operator==(const BiosCursor&) const = default;
};
BiosCursor readBiosCursor();
void writeBiosCursor(BiosCursor cursor);
int videoColumns();
// Page 0 of the current text buffer as it stands: rows of `videoColumns()`
// cells, each a character byte and an attribute byte.
const uint8_t* videoPage();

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

// Runs a program as `runProgram` does, its console output going only to
// the result (and the console sink): the screen, the cursor and its shape
// are left as they were found, whatever the run drew or moved.
RunResult runProgramOffScreen(const std::string& name, const std::vector<std::string>& args,
                              const std::string& exePath = "");

// Runs the machine at the command interpreter's level: advances the source
// until it has nothing left, delivering interrupts and, while the prompt
// waits, making the idle calls between deliveries.
void runTopLevel(EventSource& source);

}  // namespace platform
