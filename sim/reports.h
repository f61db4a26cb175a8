// What the printing commands print, a string a line. Reading the PC here
// changes nothing in it: no interrupt is raised.
#pragma once
#include <string>
#include <vector>

namespace sim {

// `count` cells of page 0 of the current video buffer from cell `first`
// on, as "41:07 42:07" (character, attribute).
std::string cellsLine(int first, int count);
// "cursor ROW COL shape XXXX" for page 0, from the BIOS data area.
std::string cursorLine();
// The speaker events since the last call: "tone 896 Hz 500 turns",
// "click 40 turns", or "(none)".
std::vector<std::string> soundLines();
// The vectors the resident program hooks: "08 F000:0008 name".
std::vector<std::string> vectorLines();

}  // namespace sim
