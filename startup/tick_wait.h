// What a host asks of the PC's timer before it sleeps: whether it must wake
// for the next tick at all.
#pragma once

namespace startup {

// Whether a tick now would do more than count: the resident kernel has a
// request waiting for it, another program hooks the timer, or a sound plays.
bool tickAwaited();

}  // namespace startup
