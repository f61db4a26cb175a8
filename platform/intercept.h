// The interrupt intercept facility: runs a handler on a private stack.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/registers.h"

namespace platform {

// What the interrupt does once the handler is done.
enum class InterceptResult : uint8_t {
    PassOn,  // on to the previous vector
    Return,  // back to the interrupted code
};
using InterceptHandler = std::function<InterceptResult(Regs&)>;

// Allocates a frame and a private stack of `stackSize` bytes (at least 128)
// from the calling program's heap, keeps the vector's previous value and
// points the vector at the frame. 0, or -1 without memory.
int interceptVector(uint8_t number, InterceptHandler handler, uint16_t stackSize);

}  // namespace platform
