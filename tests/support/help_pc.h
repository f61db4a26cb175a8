// A booted PC for the help data's tests: runs a test body as a program
// (its data segment active, the PatchBlock set for a colour screen), spies
// on its INT 21h calls and answers the error boxes it raises.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/popup_state.h"
#include "helpformat/help_records.h"
#include "platform/machine.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace helpformat;
using namespace helpdata;

constexpr uint16_t SPY_HANDLER_OFFSET = 0x00F0;
constexpr int ERROR_BOX_MESSAGE_ROW = 12;

// What the spy saw of the program's DOS calls, and the calls it makes fail.
struct DosSpy {
    int watchedHandle = -1;   // probes and reads are counted on this handle
    std::vector<int> probes;  // record numbers sought from the file start
    int recordReads = 0;      // reads of one index record asked for
    // Called before a call goes to DOS; true: the call is answered by the
    // spy with what it left in the registers.
    std::function<bool(Regs&)> intercept;
    FarPtr previous;
};

struct HelpPc : BootedPc {
    DosSpy spy;
    std::vector<std::string> errorBoxes;  // message row of each box answered

    // Writes a host file on drive C:.
    void writeFile(const std::string& name, const std::string& bytes);
    // Answers the next `count` waits for a key: notes the error box's
    // message row and presses Esc.
    void answerErrorBoxes(int count);
    // Runs `body` as a program of this PC; a wait with no event left fails
    // the test rather than hanging.
    void run(std::function<void()> body);

private:
    static void setUpPatchBlock();
    void installSpy();
};

// Opens a file of drive C: from inside the program.
int openOnC(const std::string& name);

// The file of `name` in `folder`, found without regard to case; empty when
// there is none.
std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name);
