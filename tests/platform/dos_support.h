// Helpers of the DOS tests: host files, raw INT 21h calls, a program run
// around a test body.
#pragma once
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"

using namespace platform;

inline void writeHostFile(const std::filesystem::path& path, const std::string& content) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// INT 21h with AH = function and the registers `set` fills in.
inline Regs int21(uint8_t function, const std::function<void(Regs&)>& set = {}) {
    Regs regs;
    regs.setAh(function);
    if (set) set(regs);
    raiseInterrupt(0x21, regs);
    return regs;
}

// The error code of a call that failed (carry set), or -1 after one that
// succeeded.
inline int dosErrorOf(const Regs& regs) { return regs.carry() ? regs.ax : -1; }

// INT 21h with a path placed at 0x9000:0000 in DS:DX.
inline Regs int21Path(uint8_t function, const std::string& path, uint8_t al = 0, uint16_t cx = 0) {
    copyToMemory(0x9000, 0, path.c_str(), uint32_t(path.size() + 1));
    return int21(function, [&](Regs& r) {
        r.setAl(al);
        r.cx = cx;
        r.ds = 0x9000;
        r.dx = 0;
    });
}

// Runs `body` as the entry of a program named "probe".
inline RunResult runAsProgram(const std::function<void()>& body, uint16_t heapParagraphs = 0x100,
                              const std::vector<std::string>& args = {}, const std::string& exePath = "") {
    ProgramImage image;
    image.name = "probe";
    image.entry = body;
    image.heapParagraphs = heapParagraphs;
    registerProgram(image);
    return runProgram("probe", args, exePath);
}
