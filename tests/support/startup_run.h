// Runs start-up code as a program of its own on a booted PC: the code sees
// the arguments and a data segment holding a PatchBlock, as the program does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
StartupRun runStartupCode(const StartupCode& code, const std::vector<std::string>& args = {},
                          const std::string& exePath = "", std::vector<uint8_t> initialBlock = {});

// The delivered block, changed by `edit`.
std::vector<uint8_t> deliveredWith(const std::function<void(PatchBlock&)>& edit);
