// The program as the emulated DOS starts it.
#pragma once

namespace startup {

// Registers the program "dizerod": its entry runs the start-up with the DOS
// arguments and ends with its exit code; its initialised data is the
// PatchBlock of the executable file it is started from.
void registerDizerod();

}  // namespace startup
