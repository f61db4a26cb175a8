#include "tests/support/booted_pc.h"

#include "platform/controls.h"

BootedPc::BootedPc() {
    bootMachine({driveC.string()});
    m.events = &events;
}
