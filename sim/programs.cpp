#include "sim/programs.h"

#include "platform/process.h"
#include "sim/demo_programs.h"

void registerSimPrograms() {
    registerProgram(echoProgram());
    registerProgram(keysProgram());
    registerProgram(hookerProgram());
}
