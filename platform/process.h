// Programs are native entries registered with the emulated DOS by name and
// started as processes. A program's memory block holds, in order, its PSP,
// its code segment (where its native handlers are registered), its data
// segment and its heap.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace platform {

// The loader's view of the executable file a program is started from: up to
// `count` bytes from `offset` on, fewer at the end of the file, none when
// there is no file (the built-in image) or it cannot be read.
using ExecutableReader = std::function<std::vector<uint8_t>(uint64_t offset, size_t count)>;

// Reads the host file `hostPath`; an empty path is no file.
ExecutableReader executableReader(const std::string& hostPath);

struct ProgramImage {
    std::string name;             // the name a start uses, without regard to case
    std::function<void()> entry;  // runs with the program's PSP current and its data segment active
    uint16_t codeParagraphs = 0x10;
    uint16_t dataParagraphs = 0x100;  // static data, initialised and not
    uint16_t heapParagraphs = 0x100;
    // The initialised data, placed at offset 0 of the data segment, for a load
    // from the executable the reader gives. May be shorter than the data.
    std::function<std::vector<uint8_t>(const ExecutableReader& executable)> initialData;
};

struct RunResult {
    int exitCode = 0;
    bool resident = false;
    std::string output;  // console output as written, "\r\n" line ends
};

void registerProgram(ProgramImage image);
// Starts a registered program as a child of the command interpreter, with
// the program's path taken from `exePath` (or the name when empty), and
// runs it until it ends or stays resident.
RunResult runProgram(const std::string& name, const std::vector<std::string>& args, const std::string& exePath = "");

// The running code's own segments.
uint16_t programDataSegment();
uint16_t programCodeSegment();
// Registers a handler of the running program in its code segment, working
// with its data segment.
FarPtr registerCodeHandler(uint16_t offset, std::string name, Handler run);
// Takes `bytes` from the running program's heap inside its memory block;
// the offset in its data segment, or -1 when the heap is exhausted.
int32_t allocateFromHeap(uint16_t bytes);
// Paragraphs from the start of the running program's PSP to the current end
// of its data segment (its heap as far as it has grown).
uint16_t programParagraphsInUse();

}  // namespace platform
