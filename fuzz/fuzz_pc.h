// A fresh emulated PC for one fuzz input. Its drive C: is a scratch folder
// that the process makes once and empties for every input, so that a run
// costs no folder creation.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"
#include "platform/queued_events.h"

struct FuzzPc {
    platform::Machine m;
    platform::CurrentMachine current{m};
    platform::QueuedEvents events;
    std::filesystem::path driveC;

    FuzzPc();
    FuzzPc(const FuzzPc&) = delete;
    FuzzPc& operator=(const FuzzPc&) = delete;

    void writeFile(const std::string& name, std::string_view bytes) const;
    std::string readFile(const std::string& name) const;
    // The names of the files on C:, as the host spells them, sorted.
    std::vector<std::string> files() const;
};

// One key of a fuzz input's script: a byte chooses it from the keys the
// viewer acts on, plus a keystroke with scan code 0.
struct ScriptedKey {
    uint8_t scanCode;  // 0: the keystroke goes straight into the BIOS buffer
};
ScriptedKey scriptedKey(uint8_t choice);
// Presses and releases the key (or stores the scan-code-0 keystroke).
void typeKey(ScriptedKey key);
