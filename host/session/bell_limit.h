// Bells from the program and the PC's speaker, passed on to the terminal at
// most one a frame: a program that rings without end must not fill the
// terminal's output (or memory, while the terminal does not read) with them.
#pragma once
#include <chrono>

namespace host {

struct BellLimit {
    using Clock = std::chrono::steady_clock;
    bool rung = false;            // a bell has come since the last one passed on
    Clock::time_point next = {};  // the first moment the next may pass
};

void noteBells(BellLimit& bells, size_t count);
// Whether a bell goes to the terminal now: one has come, the last went a
// frame or more ago and the terminal takes output (`terminalTakes`).
bool takeBell(BellLimit& bells, BellLimit::Clock::time_point now, bool terminalTakes);

}  // namespace host
