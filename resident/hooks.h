// The three hardware-interrupt hooks that turn the hot key into a pop-up.
#pragma once
#include "platform/registers.h"

namespace resident {

// INT 09h: after the BIOS has taken the key, sets popupPending when the hot
// key's shift keys are held and its keystroke is the oldest one waiting,
// which it takes out of the buffer (a hot key of shift keys alone: when held).
void keyboardHook(platform::Regs& regs);
// INT 08h: a pending pop-up starts through INT 28h when DOS and the disk
// are idle, or sounds the alarm; either way the request ends with the tick.
void timerHook(platform::Regs& regs);
// INT 13h: holds diskBusy while the disk call runs.
void diskHook(platform::Regs& regs);

// Whether a tick through `vector`, the INT 08h vector, would only count:
// it is a resident copy's timer hook, straight over the BIOS's handler, with
// no request waiting for the tick.
bool timerHookIdle(platform::FarPtr vector);

// Points INT 13h, 08h and 09h at the hooks, keeping the vectors they replace,
// and fetches DOS's InDOS pointer.
void hookHardwareVectors();

}  // namespace resident
