// The pop-up entry: reached through INT 28h, it decides whether a pop-up is
// due and runs it in a DOS context of its own.
#pragma once
#include <cstdint>

#include "platform/registers.h"

namespace resident {

constexpr uint16_t POPUP_ENTRY_STACK = 1500;
constexpr uint16_t POPUP_GUARD_STACK = 150;

int popupGuard(platform::Regs& regs);
int popupEntry(platform::Regs& regs);
int16_t popupPrecheck();
void enterDosContext();
void leaveDosContext();

}  // namespace resident
