// A booted PC with a help file pair on drive C: and a small program "TSR"
// whose entry installs the resident kernel (its exit code: what the
// installation returned). Steps played with `play` run at the command
// interpreter's level; those that follow a pop-up's opening run at its key
// waits.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../support/popup_rig.h"
#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "resident/installation.h"
#include "resident/kernel_state.h"
#include "resident/removal.h"

using namespace platform;
using namespace program;
using namespace resident;

struct ResidentPc {
    BootedPc pc;
    PatchBlock patch = testPatchBlock();
    uint16_t heapParagraphs = 0x100;

    ResidentPc() {
        writeHelpFiles(buildHelpFiles({numberedTopic("PRINTF", 12), numberedTopic("PUTS", 9)}), pc.driveC);
        registerKernelPrograms();
        applicationScreen();
    }

    // The program image of the installing and the removing program: the same
    // program, so both find the kernel's records at the same offsets.
    void registerKernelPrograms() {
        for (const char* name : {"TSR", "REMOVE"}) {
            ProgramImage image;
            image.name = name;
            image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
            image.heapParagraphs = heapParagraphs;
            image.initialData = [this](const ExecutableReader&) { return patchBlockData(patch); };
            bool removing = std::string(name) == "REMOVE";
            image.entry = [removing] { dosExit(uint8_t(removing ? removeResident() : installResident())); };
            registerProgram(image);
        }
    }

    RunResult install() {
        registerKernelPrograms();
        return runProgram("TSR", {});
    }
    RunResult remove() { return runProgram("REMOVE", {}); }

    // The data segment of the copy that went resident: its signature starts
    // with the byte 0x01.
    uint16_t residentSegment() const {
        for (uint16_t segment = RESIDENT_SCAN_START; segment < MEMORY_TOP; segment++)
            if (peekByte(segment, 0) == 0x01 && std::memcmp(memoryAt(segment, 1, 16), PATCH_SIGNATURE.text().data() + 1, 16) == 0)
                return segment;
        return 0;
    }
    KernelState& kernel() const { return kernelStateAt(residentSegment()); }
    PatchBlock& residentPatch() const { return recordAt<PatchBlock>(residentSegment(), PATCH_BLOCK_OFFSET); }

    void step(std::function<void()> run) { pc.events.steps.push_back(std::move(run)); }
    // Presses the keys in order and releases them in reverse, in one step.
    void keys(const std::vector<std::string>& names) {
        std::vector<uint8_t> codes;
        for (const std::string& name : names) codes.push_back(uint8_t(scanCodeForName(name)));
        step([codes] {
            for (uint8_t code : codes) pressKey(code);
            for (auto it = codes.rbegin(); it != codes.rend(); ++it) releaseKey(*it);
        });
    }
    void tick() { step([] { queueTicks(1); }); }
    void play() { runTopLevel(pc.events); }

    // The keystrokes waiting in the BIOS buffer, read straight from it.
    static std::vector<uint16_t> bufferedKeys() {
        std::vector<uint16_t> keys;
        uint16_t head = peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD);
        uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
        while (head != tail) {
            keys.push_back(peekWord(BDA_SEGMENT, head));
            head = uint16_t(head + 2 == BDA_KEYBOARD_BUFFER_END ? BDA_KEYBOARD_BUFFER : head + 2);
        }
        return keys;
    }

    static std::string screenText() {
        std::string text;
        for (const std::string& row : screenRows()) text += row + "\n";
        return text;
    }
    static std::vector<uint8_t> screenCells() {
        std::vector<uint8_t> cells(SCREEN_ROWS * 160);
        copyFromMemory(cells.data(), currentVideoSegment(), 0, uint32_t(cells.size()));
        return cells;
    }
    // A line of code with the cursor on a word of the help file.
    static void applicationScreen() {
        uint16_t segment = currentVideoSegment();
        const char* line = "    printf(\"%d\", x);";
        for (int i = 0; line[i]; i++) pokeByte(segment, uint16_t(24 * 160 + i * 2), uint8_t(line[i]));
        biosSetCursor(24, 6);
    }
};

// The window of a pop-up shows the topic's lines.
inline bool windowShows(const std::string& screen, const std::string& text) {
    return screen.find(text) != std::string::npos;
}
