// A program started from outside the PC (a second start sent to the
// terminal session) whose console output goes back to whoever asked for it
// instead of onto the screen: what it draws through the video BIOS (its
// clear, its cursor, its text) is undone when it ends, so the screen shows
// what it showed before.
#pragma once
#include <string>
#include <vector>

#include "platform/process.h"

namespace platform {

// Runs `name` as runProgram does; its console output is only in the
// result's `output`, no console sink sees it, and the video buffers and the
// BIOS's video state are as they were when it ends, however it ends.
RunResult runProgramOffScreen(const std::string& name, const std::vector<std::string>& args,
                              const std::string& exePath = "");

}  // namespace platform
