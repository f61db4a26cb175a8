// The initialised data a start of the program loads: its PatchBlock, from
// the executable file it is started from.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace startup {

// The block stored in the host file `exePath`, found by its signature from
// PATCH_SEARCH_START on; the built-in block when `exePath` is empty or the
// file holds no whole block.
std::vector<uint8_t> loadPatchBlock(const std::string& exePath);

}  // namespace startup
