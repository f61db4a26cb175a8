// Small programs of the simulator's own, for scripts that show the PC at
// work without dizerod:
//   echo ARGS...  prints its arguments and exits with 0;
//   cat FILE      prints a DOS file; when it cannot open or read it, says so
//                 and exits with 1;
//   keys          reads keystrokes until Esc, printing each with the shift
//                 flags and the tick count, and exits with the number read;
//   hooker        hooks INT 09h, counting make codes in the top right cell,
//                 and stays resident.
#pragma once
#include "platform/process.h"

namespace sim {

platform::ProgramImage echoProgram();
platform::ProgramImage catProgram();
platform::ProgramImage keysProgram();
platform::ProgramImage hookerProgram();

}  // namespace sim
