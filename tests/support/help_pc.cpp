/*
 * Runs a test body inside an emulated program, with the patch block filled in and a spy placed in
 * front of DOS before the body starts. The spy counts index seeks and reads on one watched handle,
 * may answer a call itself, and otherwise passes it to the previous INT 21h handler. Queued steps
 * close the error boxes and keep their messages.
 */
#include "tests/support/help_pc.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "helpformat/help_records.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "program/patch_block.h"
#include "tests/support/host_files.h"
#include "tests/support/keys.h"

using namespace platform;
using namespace program;
using namespace helpdata;

void HelpPc::writeFile(const std::string& name, const std::string& bytes) { writeHostFile(driveC / name, bytes); }

void HelpPc::answerErrorBoxes(int count) {
    for (int i = 0; i < count; i++) {
        events.steps.push_back([this] {
            // The message is read before Esc is pressed, while the box is still on the screen.
            errorBoxes.push_back(screenRows().at(ERROR_BOX_MESSAGE_ROW));
            pressChord("Esc");
        });
    }
}

void HelpPc::run(std::function<void()> body) {
    ProgramImage image;
    image.name = "HELPTEST";
    // The program's records reach as far as the data layout says.
    image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
    image.entry = [this, body] {
        setUpPatchBlock();
        installSpy();
        // Caught inside the program's entry, so that an empty queue becomes a test failure and the
        // program still ends normally.
        try {
            body();
        } catch (const EventsExhausted&) {
            ADD_FAILURE() << "the program waited for a key that no step gives";
        }
    };
    registerProgram(image);
    runProgram("HELPTEST", {});
}

void HelpPc::setUpPatchBlock() {
    PatchBlock& block = patchBlock();
    block.screenSegment = SCREEN_COLOUR;
    block.textColour = 0x07;
    block.plainAttr = 0x07;
    block.selectAttr = 0x70;
    std::strcpy(block.tmpFile, "cvnhv4.tmp");
}

void HelpPc::installSpy() {
    // Saved before the vector is replaced; the spy needs it to reach DOS.
    spy.previous = readVector(0x21);
    const FarPtr at = registerCodeHandler(SPY_HANDLER_OFFSET, "test DOS spy", [this](Regs& regs) {
        const int handle = regs.bx;
        if (handle == spy.watchedHandle && regs.ah() == 0x42 && regs.al() == 0) {
            // A seek from the file start has its offset in CX:DX. Records count from 1, so offset
            // 0 is record 1 and twice the record size is record 3.
            const uint32_t offset = uint32_t(regs.cx) << 16 | regs.dx;
            spy.probes.push_back(int(offset / HDX_RECORD_SIZE) + 1);
        }
        if (handle == spy.watchedHandle && regs.ah() == 0x3F && regs.cx == HDX_RECORD_SIZE) spy.recordReads++;
        // The counting comes first, so calls that the intercept answers are counted too.
        if (spy.intercept && spy.intercept(regs)) return;
        callAsInterrupt(spy.previous, regs);
    });
    writeVector(0x21, at);
}

int openOnC(const std::string& name) { return dosOpen("C:\\" + name, 0); }

std::filesystem::path findFileNoCase(const std::filesystem::path& folder, const std::string& name) {
    auto lower = [](std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (lower(entry.path().filename().string()) == lower(name)) return entry.path();
    }
    return {};
}
