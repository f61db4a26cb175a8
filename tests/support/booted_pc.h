// A booted emulated PC for a test: current for the test's lifetime, drive C:
// on a fresh temporary folder, driven by a queue of steps, its port accesses
// logged.
#pragma once
#include <filesystem>

#include "platform/machine.h"
#include "platform/queued_events.h"
#include "tests/support/temp_folder.h"

using namespace platform;

struct BootedPc {
    TempFolder folder;  // outlives the machine, which may hold its files open
    Machine m;
    CurrentMachine current{m};
    QueuedEvents events;
    const std::filesystem::path driveC = folder.path();

    BootedPc();
    BootedPc(const BootedPc&) = delete;
    BootedPc& operator=(const BootedPc&) = delete;
};
