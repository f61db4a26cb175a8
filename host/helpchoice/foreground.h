// Which order of manual sections suits the program in front: the pty's
// foreground process group, as /proc tells its commands.
#pragma once
#include <string>
#include <vector>

#include "manpages/man_cache.h"

namespace host {

// The command lines (argv) of the processes of a foreground group.
using GroupCommands = std::vector<std::vector<std::string>>;

// A C compiler in the group, or an editor or pager on a C or C++ file:
// functions and calls first. Else a shell at its prompt: commands first.
// Else man's own order.
manpages::PageOrder orderForCommands(const GroupCommands& group);

// The command lines of the pty's foreground group; none when it cannot be
// told.
GroupCommands foregroundCommands(int ptyMaster);

}  // namespace host
