// What the start-up's console output is made of.
#pragma once
#include <string_view>

namespace startup {

constexpr std::string_view LINE_END = "\r\n";
constexpr char BELL = '\x07';
// The exit code of a start that showed the usage text or refused an option.
constexpr int EXIT_REFUSED = 4;

// A bell, the message and, when asked, a line end; then the program ends
// with EXIT_REFUSED.
[[noreturn]] void refuseOption(std::string_view message, bool lineEnd = true);

}  // namespace startup
