/*
 * Prepares a PC with two help topics and two programs, one installing the resident kernel and one
 * removing it. The installed copy is found by scanning memory for its signature, and the kernel
 * state and patch block are reached through that segment, so they need an install first. Keys and
 * ticks are queued as steps, which wait until the events are played.
 */
#include "tests/support/resident_pc.h"

#include <cstring>

#include "helpsource/help_writer.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "resident/installation.h"
#include "resident/removal.h"
#include "tests/support/keys.h"
#include "tests/support/popup_fixture.h"
#include "tests/support/popup_rig.h"

using namespace platform;
using namespace program;
using namespace helpsource;
using namespace resident;

ResidentPc::ResidentPc() : patch(testPatchBlock()) {
    writeHelpFiles(buildHelpFiles({numberedTopic("PRINTF", 12), numberedTopic("PUTS", 9)}), pc.driveC);
    registerKernelPrograms();
    applicationScreen();
}

void ResidentPc::registerKernelPrograms() {
    for (const char* name : {"TSR", "REMOVE"}) {
        ProgramImage image;
        image.name = name;
        image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
        image.heapParagraphs = heapParagraphs;
        // The patch is read when this is called, through the captured object, whereas
        // heapParagraphs is copied into the image at once.
        image.initialData = [this](const ExecutableReader&) { return patchBlockData(patch); };
        bool removing = std::string(name) == "REMOVE";
        image.entry = [removing] { dosExit(uint8_t(removing ? removeResident() : installResident())); };
        registerProgram(image);
    }
}

RunResult ResidentPc::install() {
    // Registers again so that a heapParagraphs changed since construction reaches the image.
    registerKernelPrograms();
    return runProgram("TSR", {});
}

RunResult ResidentPc::remove() { return runProgram("REMOVE", {}); }

uint16_t ResidentPc::residentSegment() const {
    // The resident copy holds 0x01 in place of the signature's first character, so that byte is
    // tested apart and the other 16 are compared from offset 1. Without a match the result is 0.
    for (uint16_t segment = RESIDENT_SCAN_START; segment < MEMORY_TOP; segment++)
        if (peekByte(segment, 0) == 0x01 &&
            std::memcmp(memoryAt(segment, 1, 16), PATCH_SIGNATURE.text().data() + 1, 16) == 0)
            return segment;
    return 0;
}

KernelState& ResidentPc::kernel() const { return kernelStateAt(residentSegment()); }

PatchBlock& ResidentPc::residentPatch() const { return recordAt<PatchBlock>(residentSegment(), PATCH_BLOCK_OFFSET); }

void ResidentPc::key(const std::string& chord) {
    step([codes = chordCodes(chord)] { pressChord(codes); });
}

void ResidentPc::tick() {
    step([] { queueTicks(1); });
}

void ResidentPc::play() { runTopLevel(pc.events); }

std::string ResidentPc::screenText() {
    std::string text;
    for (const std::string& row : screenRows()) text += row + "\n";
    return text;
}

std::vector<uint8_t> ResidentPc::screenCells() {
    std::vector<uint8_t> cells(SCREEN_ROWS * 160);
    copyFromMemory(cells.data(), currentVideoSegment(), 0, uint32_t(cells.size()));
    return cells;
}

void ResidentPc::applicationScreen() {
    uint16_t segment = currentVideoSegment();
    const char* line = "    printf(\"%d\", x);";
    // A cell is two bytes with the character first, so the step of 2 leaves the attributes alone;
    // row 24 starts at 24 * 160 = 3840.
    for (int i = 0; line[i]; i++) pokeByte(segment, uint16_t(24 * 160 + i * 2), uint8_t(line[i]));
    // Column 6 is the "i" of printf, which covers columns 4 to 9.
    biosSetCursor(24, 6);
}

bool windowShows(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }
