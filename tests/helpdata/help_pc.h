// A booted PC for the help data's tests: runs a test body as a program
// (its data segment active, the PatchBlock set for a colour screen), spies
// on its INT 21h calls and answers the error boxes it raises.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/popup_state.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace helpdata;

constexpr uint16_t SPY_HANDLER_OFFSET = 0x00F0;
constexpr int ERROR_BOX_MESSAGE_ROW = 12;

// What the spy saw of the program's DOS calls, and the calls it makes fail.
struct DosSpy {
    int watchedHandle = -1;       // probes and reads are counted on this handle
    std::vector<int> probes;      // record numbers sought from the file start
    int recordReads = 0;          // reads of one index record asked for
    // Called before a call goes to DOS; true: the call is answered by the
    // spy with what it left in the registers.
    std::function<bool(Regs&)> intercept;
    FarPtr previous;
};

struct HelpPc : BootedPc {
    DosSpy spy;
    std::vector<std::string> errorBoxes;  // message row of each box answered

    // Writes a host file on drive C:.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::ofstream out(driveC / name, std::ios::binary);
        out << bytes;
    }

    // Answers the next `count` waits for a key: notes the error box's
    // message row and presses a key.
    void answerErrorBoxes(int count) {
        for (int i = 0; i < count; i++) {
            events.steps.push_back([this] {
                errorBoxes.push_back(screenRows().at(ERROR_BOX_MESSAGE_ROW));
                pressKey(uint8_t(scanCodeForName("Esc")));
                releaseKey(uint8_t(scanCodeForName("Esc")));
            });
        }
    }

    // Runs `body` as a program of this PC; a wait with no event left fails
    // the test rather than hanging.
    void run(std::function<void()> body) {
        ProgramImage image;
        image.name = "HELPTEST";
        image.entry = [this, body] {
            setUpPatchBlock();
            installSpy();
            try {
                body();
            } catch (const EventsExhausted&) {
                ADD_FAILURE() << "the program waited for a key that no step gives";
            }
        };
        registerProgram(image);
        runProgram("HELPTEST", {});
    }

    static void setUpPatchBlock() {
        PatchBlock& block = patchBlock();
        block.screenSegment = SCREEN_COLOUR;
        block.textColour = 0x07;
        block.plainAttr = 0x07;
        block.selectAttr = 0x70;
        std::strcpy(block.tmpFile, "cvnhv4.tmp");
    }

    void installSpy() {
        spy.previous = readVector(0x21);
        const FarPtr at = registerCodeHandler(SPY_HANDLER_OFFSET, "test DOS spy", [this](Regs& regs) {
            const int handle = regs.bx;
            if (handle == spy.watchedHandle && regs.ah() == 0x42 && regs.al() == 0) {
                const uint32_t offset = uint32_t(regs.cx) << 16 | regs.dx;
                spy.probes.push_back(int(offset / HDX_RECORD_SIZE) + 1);
            }
            if (handle == spy.watchedHandle && regs.ah() == 0x3F && regs.cx == HDX_RECORD_SIZE) spy.recordReads++;
            if (spy.intercept && spy.intercept(regs)) return;
            callAsInterrupt(spy.previous, regs);
        });
        writeVector(0x21, at);
    }
};

// Opens a file of drive C: from inside the program.
inline int openOnC(const std::string& name) { return dosOpen("C:\\" + name, 0); }

// The file of `name` in `folder`, found without regard to case; empty when
// there is none.
inline std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
    }
    return {};
}
