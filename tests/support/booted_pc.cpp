/*
 * Boots the machine with driveC's folder, then attaches events and port logging.
 */
#include "tests/support/booted_pc.h"

#include "platform/controls.h"

using namespace platform;

BootedPc::BootedPc() {
    bootMachine({driveC.string()});
    m.events = &events;
    m.logPorts = true;
}
