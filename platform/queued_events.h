// An event source that plays a queue of steps, one step an advance: the
// simplest driver of the PC, for tests.
#pragma once
#include <deque>
#include <functional>

#include "platform/machine.h"

namespace platform {

struct QueuedEvents : EventSource {
    std::deque<std::function<void()>> steps;
    bool advance() override {
        if (steps.empty()) return false;
        auto step = std::move(steps.front());
        steps.pop_front();
        step();
        return true;
    }
};

}  // namespace platform
