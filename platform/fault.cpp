/*
 * Throws EmulatorFault, putting the same prefix before each message.
 */
#include "platform/fault.h"

namespace platform {

void emulatorFault(const std::string& what) { throw EmulatorFault("emulator fault: " + what); }

}  // namespace platform
