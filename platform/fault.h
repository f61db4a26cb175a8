// Faults of the emulator itself: never a behaviour of the emulated PC,
// always reported with what went wrong and where.
#pragma once
#include <stdexcept>
#include <string>

namespace platform {

struct EmulatorFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void emulatorFault(const std::string& what);

}  // namespace platform
