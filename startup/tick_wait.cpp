/*
 * A tick is awaited while the BIOS timer is busy, or while INT 08h leads to anything but the BIOS
 * entry or the resident kernel's idle hook.
 */
#include "startup/tick_wait.h"

#include "platform/machine.h"
#include "platform/tick_clock.h"
#include "resident/hooks.h"

namespace startup {

bool tickAwaited() {
    if (!platform::biosTimerIdle()) return true;
    platform::FarPtr timer = platform::readVector(0x08);
    return timer != platform::biosTimerEntry() && !resident::timerHookIdle(timer);
}

}  // namespace startup
