// Runs start-up code as a program of its own on a booted PC: the code sees
// the arguments and a data segment holding a PatchBlock, as the program does.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "startup/initial_data.h"

using namespace platform;
using namespace program;
using namespace startup;

struct StartupRun {
    RunResult result;
    // The block as the code left it, when the code returned; empty when it
    // ended the program itself.
    std::vector<uint8_t> block;
};

using StartupCode = std::function<void(int argc, char* argv[])>;

// `initialBlock` empty: the delivered block.
inline StartupRun runStartupCode(const StartupCode& code, const std::vector<std::string>& args = {},
                                 const std::string& exePath = "", std::vector<uint8_t> initialBlock = {}) {
    StartupRun run;
    if (initialBlock.empty()) initialBlock = loadPatchBlock(executableReader(""));
    ProgramImage image;
    image.name = "probe";
    image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
    image.initialData = [initialBlock](const ExecutableReader&) { return initialBlock; };
    image.entry = [&code, &run] {
        std::vector<std::string> words = dosArguments();
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        code(int(words.size()), argv.data());
        run.block.resize(PATCH_BLOCK_SIZE);
        copyFromMemory(run.block.data(), programDataSegment(), PATCH_BLOCK_OFFSET, PATCH_BLOCK_SIZE);
        dosExit(0);
    };
    registerProgram(std::move(image));
    run.result = runProgram("probe", args, exePath);
    return run;
}

// The delivered block, changed by `edit`.
inline std::vector<uint8_t> deliveredWith(const std::function<void(PatchBlock&)>& edit) {
    auto bytes = deliveredPatchBlock();
    PatchBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    edit(block);
    std::vector<uint8_t> out(PATCH_BLOCK_SIZE);
    std::memcpy(out.data(), &block, sizeof block);
    return out;
}
