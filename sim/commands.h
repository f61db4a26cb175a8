// The simulator's commands by name.
#pragma once
#include <string_view>

#include "sim/script.h"
#include "sim/script_line.h"

namespace sim {

struct Command {
    std::string_view name;
    void (*run)(ScriptSource& source, const ScriptLine& line);
};

// The command named `name`, or nullptr.
const Command* findCommand(std::string_view name);

}  // namespace sim
