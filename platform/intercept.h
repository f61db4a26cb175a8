// The interrupt intercept facility: runs a handler on a private stack.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/registers.h"

namespace platform {

// A result of 0 passes the interrupt on to the previous vector; any other
// result returns from the interrupt.
using InterceptHandler = std::function<int(Regs&)>;

// Allocates a frame and a private stack of `stackSize` bytes (at least 128)
// from the calling program's heap, keeps the vector's previous value and
// points the vector at the frame. 0, or -1 without memory.
int interceptVector(uint8_t number, InterceptHandler handler, uint16_t stackSize);

}  // namespace platform
