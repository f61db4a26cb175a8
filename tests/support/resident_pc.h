// A booted PC with a help file pair on drive C: and a small program "TSR"
// whose entry installs the resident kernel (its exit code: what the
// installation returned). Steps played with `play` run at the command
// interpreter's level; those that follow a pop-up's opening run at its key
// waits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"
#include "program/patch_block.h"
#include "resident/kernel_state.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace resident;

struct ResidentPc {
    BootedPc pc;
    PatchBlock patch;
    uint16_t heapParagraphs = 0x100;

    ResidentPc();

    // The program image of the installing and the removing program: the same
    // program, so both find the kernel's records at the same offsets.
    void registerKernelPrograms();
    RunResult install();
    RunResult remove();

    // The data segment of the copy that went resident: its signature starts
    // with the byte 0x01.
    uint16_t residentSegment() const;
    KernelState& kernel() const;
    PatchBlock& residentPatch() const;

    void step(std::function<void()> run) { pc.events.steps.push_back(std::move(run)); }
    // A chord (chordCodes) pressed and released in one step.
    void key(const std::string& chord);
    void tick();
    void play();

    static std::string screenText();
    static std::vector<uint8_t> screenCells();
    // A line of code with the cursor on a word of the help file.
    static void applicationScreen();
};

// The window of a pop-up shows the topic's lines.
bool windowShows(const std::string& screen, const std::string& text);
