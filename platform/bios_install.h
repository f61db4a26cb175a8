// Puts the BIOS into the current machine, as a PC's power-on does: its
// handlers in the BIOS code segment and the vectors on them, the data area,
// the ports, video mode 3.
#pragma once

namespace platform {

void installBios();

}  // namespace platform
