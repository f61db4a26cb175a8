#include "startup/program_image.h"

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "startup/initial_data.h"
#include "startup/start_up.h"

namespace startup {

namespace {

// The two intercept frames of the resident kernel, with their 1500- and
// 150-byte stacks, come from the heap.
constexpr uint16_t HEAP_BYTES = 0x1000;

void runStartUp() {
    std::vector<std::string> args = platform::dosArguments();
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    platform::dosExit(uint8_t(startup::main(int(args.size()), argv.data())));
}

}  // namespace

void registerDizerod() {
    platform::ProgramImage image;
    image.name = "dizerod";
    image.entry = runStartUp;
    image.dataParagraphs = program::PROGRAM_DATA_BYTES / 16;
    image.heapParagraphs = HEAP_BYTES / 16;
    image.initialData = loadPatchBlock;
    platform::registerProgram(std::move(image));
}

}  // namespace startup
