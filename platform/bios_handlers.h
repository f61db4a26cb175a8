// The BIOS's handlers and hardware pieces, put in place by `installBios`.
#pragma once
#include <cstdint>

#include "platform/registers.h"

namespace platform {

void videoService(Regs& regs);       // INT 10h
void keyboardInterrupt(Regs& regs);  // INT 09h
void keyboardService(Regs& regs);    // INT 16h
void timerInterrupt(Regs& regs);     // INT 08h
void diskService(Regs& regs);        // INT 13h

// Mode set as INT 10h function 00h does it; modes the BIOS does not know
// leave everything as it was.
void setVideoModeDirect(uint8_t mode);

void installSpeakerPorts();  // 42h, 43h, 61h
void installVideoPorts();    // 3DAh
void installKeyboardPort();  // 60h

}  // namespace platform
