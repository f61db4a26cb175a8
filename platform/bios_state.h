// The BIOS's own host-side state: what a real BIOS keeps in its ROM code
// and hardware rather than in the data area.
#pragma once
#include <cstdint>

struct BiosState {
    bool retrace = false;  // what port 3DAh reports next
};
