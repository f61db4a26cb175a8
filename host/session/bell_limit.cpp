#include "host/session/bell_limit.h"

#include "host/session/session.h"

namespace host {

void noteBells(BellLimit& bells, size_t count) { bells.rung = bells.rung || count > 0; }

bool takeBell(BellLimit& bells, BellLimit::Clock::time_point now, bool terminalTakes) {
    if (!bells.rung || !terminalTakes || now < bells.next) return false;
    bells.rung = false;
    bells.next = now + FRAME;
    return true;
}

}  // namespace host
