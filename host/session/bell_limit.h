// Bells from the program and the PC's speaker, passed on to the terminal at
// most one a frame: a program that rings without end must not fill the
// terminal's output (or memory, while the terminal does not read) with
// them. Each of a few clicks still rings; a flood rings a few times more.
#pragma once
#include <chrono>
#include <optional>

namespace host {

// Bells owed at most; more are let go.
constexpr int BELLS_OWED_MAX = 8;

struct BellLimit {
    using Clock = std::chrono::steady_clock;
    int owed = 0;                 // come and not yet passed on
    Clock::time_point next = {};  // the first moment the next may pass
};

void noteBells(BellLimit& bells, size_t count);
// Whether a bell goes to the terminal now: one is owed, the last went a
// frame or more ago and the terminal takes output (`terminalTakes`).
bool takeBell(BellLimit& bells, BellLimit::Clock::time_point now, bool terminalTakes);
// When the next owed bell may go, if one is owed.
std::optional<BellLimit::Clock::time_point> bellDeadline(const BellLimit& bells);

}  // namespace host
