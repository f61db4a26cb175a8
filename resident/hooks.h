// The three hardware-interrupt hooks that turn the hot key into a pop-up.
#pragma once
#include "platform/registers.h"

namespace resident {

void keyboardHook(platform::Regs& regs);
void timerHook(platform::Regs& regs);
void diskHook(platform::Regs& regs);

// Points INT 13h, 08h and 09h at the hooks, keeping the vectors they replace,
// and fetches DOS's InDOS pointer.
void hookHardwareVectors();

}  // namespace resident
