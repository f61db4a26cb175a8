/*
 * Keeps a capped count of owed bells and spends it one at a time, each bell passed on moving the
 * next allowed moment one FRAME ahead.
 */
#include "host/session/bell_limit.h"

#include <algorithm>

#include "host/session/session.h"

namespace host {

void noteBells(BellLimit& bells, size_t count) {
    // With 6 owed, 5 more give 8, not 11.
    bells.owed = int(std::min(size_t(BELLS_OWED_MAX), size_t(bells.owed) + count));
}

bool takeBell(BellLimit& bells, BellLimit::Clock::time_point now, bool terminalTakes) {
    if (bells.owed == 0 || !terminalTakes || now < bells.next) return false;
    bells.owed--;
    bells.next = now + FRAME;
    return true;
}

std::optional<BellLimit::Clock::time_point> bellDeadline(const BellLimit& bells) {
    if (bells.owed == 0) return std::nullopt;
    return bells.next;
}

}  // namespace host
