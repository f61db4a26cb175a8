#include "platform/fault.h"

void emulatorFault(const std::string& what) { throw EmulatorFault("emulator fault: " + what); }
