/*
 * Puts dizerod and the demonstration programs into DOS's program list, and looks names up in the
 * current machine's list.
 */
#include "sim/programs.h"

#include <algorithm>
#include <cctype>

#include "platform/dos_state.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "sim/demo_programs.h"
#include "startup/program_image.h"

namespace sim {

void registerSimPrograms() {
    startup::registerDizerod();
    platform::registerProgram(echoProgram());
    platform::registerProgram(catProgram());
    platform::registerProgram(keysProgram());
    platform::registerProgram(hookerProgram());
}

bool isRegisteredProgram(const std::string& name) {
    auto sameName = [&name](const platform::ProgramImage& image) {
        // Both ranges are given in full, so lengths must agree: "cat" matches "CAT" but not
        // "CATS". The uint8_t casts keep tolower away from negative values.
        return std::equal(name.begin(), name.end(), image.name.begin(), image.name.end(),
                          [](char a, char b) { return std::tolower(uint8_t(a)) == std::tolower(uint8_t(b)); });
    };
    const auto& programs = platform::machine().dos->programs;
    return std::any_of(programs.begin(), programs.end(), sameName);
}

}  // namespace sim
