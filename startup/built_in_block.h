// The block this executable carries: the initialised data a start loads when
// it is given no executable file of its own.
#pragma once
#include <cstdint>

namespace startup {

// PATCH_BLOCK_SIZE bytes, as they stand in the executable file.
const uint8_t* builtInPatchBlock();

}  // namespace startup
