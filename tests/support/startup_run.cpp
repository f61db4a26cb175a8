/*
 * Runs startup code as the entry of a program named "probe" and hands back the run's result with
 * the patch block as the code left it. A second helper makes an edited copy of the delivered
 * block, which can serve as the block to start from.
 */
#include "tests/support/startup_run.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/memory.h"
#include "startup/initial_data.h"

using namespace platform;
using namespace program;
using namespace startup;

StartupRun runStartupCode(const StartupCode& code, const std::vector<std::string>& args, const std::string& exePath,
                          std::vector<uint8_t> initialBlock) {
    StartupRun run;
    if (initialBlock.empty()) initialBlock = loadPatchBlock(executableReader(""));
    ProgramImage image;
    image.name = "probe";
    image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
    image.initialData = [initialBlock](const ExecutableReader&) { return initialBlock; };
    // Both references end with this call, so the image is meant for the one run below.
    image.entry = [&code, &run] {
        std::vector<std::string> words = dosArguments();
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        // The closing null is not counted in the argc passed on.
        argv.push_back(nullptr);
        code(int(words.size()), argv.data());
        // Copied before dosExit, while the program still runs and its data segment is in place.
        run.block.resize(PATCH_BLOCK_SIZE);
        copyFromMemory(run.block.data(), programDataSegment(), PATCH_BLOCK_OFFSET, PATCH_BLOCK_SIZE);
        dosExit(0);
    };
    registerProgram(std::move(image));
    run.result = runProgram("probe", args, exePath);
    return run;
}

std::vector<uint8_t> deliveredWith(const std::function<void(PatchBlock&)>& edit) {
    auto bytes = deliveredPatchBlock();
    PatchBlock block;
    // Copying into a real PatchBlock lets edit set fields by name; the result is copied back to
    // bytes afterwards.
    std::memcpy(&block, bytes.data(), sizeof block);
    edit(block);
    std::vector<uint8_t> out(PATCH_BLOCK_SIZE);
    std::memcpy(out.data(), &block, sizeof block);
    return out;
}
