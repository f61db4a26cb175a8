// The pop-up entry: reached through INT 28h, it decides whether a pop-up is
// due and runs it in a DOS context of its own.
#pragma once
#include <cstdint>

#include "platform/intercept.h"
#include "platform/registers.h"

namespace resident {

constexpr uint16_t POPUP_ENTRY_STACK = 1500;
constexpr uint16_t POPUP_GUARD_STACK = 150;

// INT 28h, first: ends every idle call that arrives while a pop-up runs.
platform::InterceptResult popupGuard(platform::Regs& regs);
// INT 28h, behind the guard: runs the pop-up when one is pending and may
// start. The idle call goes on to the handlers before it either way.
platform::InterceptResult popupEntry(platform::Regs& regs);
// 0 when the pop-up may start; 2 in a graphics mode; the disk flag while a
// disk call runs.
int16_t popupPrecheck();
// The pop-up's own disk transfer area and critical-error handler, and back.
void enterDosContext();
void leaveDosContext();

}  // namespace resident
