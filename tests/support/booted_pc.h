// A booted emulated PC for a test: current for the test's lifetime, drive C:
// on a fresh temporary folder, driven by a queue of steps, its port accesses
// logged.
#pragma once
#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/queued_events.h"

using namespace platform;

struct BootedPc {
    Machine m;
    CurrentMachine current{m};
    QueuedEvents events;
    std::filesystem::path driveC;

    BootedPc() : driveC(makeTempFolder()) {
        bootMachine({driveC.string()});
        m.events = &events;
        m.logPorts = true;
    }
    ~BootedPc() {
        std::error_code ignored;
        std::filesystem::permissions(driveC, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(driveC, ignored);
    }
    BootedPc(const BootedPc&) = delete;
    BootedPc& operator=(const BootedPc&) = delete;

    static std::filesystem::path makeTempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dizerod-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        return pattern;
    }
};
