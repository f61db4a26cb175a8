// Going resident, and finding a copy that already is.
#pragma once
#include <cstdint>

namespace resident {

constexpr uint16_t RESIDENT_SCAN_START = 0x0600;

// Error code when an INT 28h frame cannot be had: DOS's "insufficient memory".
constexpr int INSTALL_NO_MEMORY = 8;

// Does not return when the program goes resident. 1 when a resident copy
// exists; otherwise the error that kept the program from going resident,
// with every vector put back as it was.
int installResident();
// The data segment of the resident copy, or 0.
uint16_t findResidentCopy();
// Turns a function-key hot key into the code the keyboard BIOS reports for
// it with the chosen shift keys.
void convertFunctionKey();

}  // namespace resident
