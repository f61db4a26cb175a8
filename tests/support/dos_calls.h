// Raw INT 21h calls for the DOS tests, and a test body run as a program.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/process.h"

using namespace platform;

// INT 21h with AH = function and the registers `set` fills in.
Regs int21(uint8_t function, const std::function<void(Regs&)>& set = {});
// The error code of a call that failed (carry set), or -1 after one that
// succeeded.
int dosErrorOf(const Regs& regs);
// INT 21h with a path placed at 0x9000:0000 in DS:DX.
Regs int21Path(uint8_t function, const std::string& path, uint8_t al = 0, uint16_t cx = 0);

// Runs `body` as the entry of a program named "probe".
RunResult runAsProgram(const std::function<void()>& body, uint16_t heapParagraphs = 0x100,
                       const std::vector<std::string>& args = {}, const std::string& exePath = "");
