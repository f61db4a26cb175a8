// The programs a script can run: dizerod and the simulator's own small
// demonstration programs. Tests register the same set.
#pragma once
#include <string>

namespace sim {

void registerSimPrograms();
// Whether a program of that name (without regard to case) is registered
// with the current machine's DOS.
bool isRegisteredProgram(const std::string& name);

}  // namespace sim
