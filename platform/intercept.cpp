/*
 * Hooks an interrupt vector so that a native handler runs first and the old vector can still be
 * called after it. interceptVector allocates a frame on the program's heap, saves the old vector
 * in it, registers a wrapper at the frame's own address and then points the vector there. On each
 * interrupt the wrapper marks the frame as running, calls the handler and, on PassOn, chains
 * through the vector saved in the frame.
 */
#include "platform/intercept.h"

#include <algorithm>
#include <cstdio>

#include "platform/dos_kernel.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace platform {

namespace {
constexpr uint16_t MINIMUM_STACK = 128;

// The frame in the program's data segment: the vector it replaced, then
// the private stack.
struct InterceptFrame {
    LeFar previous;
    uint8_t number;
    uint8_t reserved;
    Le16 stackSize;
};
static_assert(sizeof(InterceptFrame) == 8);

// Marks a frame's stack as in use while its handler runs, however it ends.
struct FrameScope {
    uint32_t frame;
    FrameScope(uint32_t at, uint8_t number, FarPtr address) : frame(at) {
        // insert reports false when the frame is already running. A constructor that throws gets
        // no destructor call, so the outer run's mark would stay until that run ends.
        if (!dos().runningFrames.insert(frame).second) {
            char what[96];
            std::snprintf(what, sizeof what, "intercept frame re-entered on its own stack: INT %02Xh at %04X:%04X",
                          number, address.segment, address.offset);
            emulatorFault(what);
        }
    }
    ~FrameScope() { dos().runningFrames.erase(frame); }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;
};
}  // namespace

int interceptVector(uint8_t number, InterceptHandler handler, uint16_t stackSize) {
    if (stackSize < MINIMUM_STACK) stackSize = MINIMUM_STACK;
    // Capped before narrowing: 8 + 0xFFFF is 0x10007, which as 16 bits would ask for only 7 bytes.
    int32_t offset = allocateFromHeap(uint16_t(std::min<uint32_t>(sizeof(InterceptFrame) + stackSize, 0xFFFF)));
    if (offset < 0) return -1;
    uint16_t dataSegment = programDataSegment();
    uint16_t codeSegment = programCodeSegment();
    FarPtr address{uint16_t(offset), dataSegment};
    InterceptFrame& frame = recordAt<InterceptFrame>(dataSegment, address.offset);
    // Must be read before writeVector below, or the frame would chain to itself.
    frame.previous = readVector(number);
    frame.number = number;
    frame.stackSize = stackSize;

    char name[32];
    std::snprintf(name, sizeof name, "intercept INT %02Xh", number);
    registerHandler(
        address, name,
        [number, address, codeSegment, handler = std::move(handler)](Regs& regs) {
            InterceptResult result = InterceptResult::PassOn;
            {
                FrameScope running(address.linear(), number, address);
                // The vector's segment is the data segment the frame lies in, so callAsInterrupt
                // has made that the active code segment; the handler's code belongs to the segment
                // captured at installation.
                machine().activeCs = codeSegment;
                result = handler(regs);
            }
            if (result == InterceptResult::PassOn)
                callAsInterrupt(recordAt<InterceptFrame>(address.segment, address.offset).previous, regs);
        },
        dataSegment);
    writeVector(number, address);
    return 0;
}

}  // namespace platform
