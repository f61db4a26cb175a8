// The initialised data a start of the program loads: its PatchBlock, from
// the executable file it is started from.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/process.h"

namespace startup {

// The block stored in the executable, found by its signature from
// PATCH_SEARCH_START on; the built-in block when there is no file or it
// holds no whole block.
std::vector<uint8_t> loadPatchBlock(const platform::ExecutableReader& executable);

}  // namespace startup
