// Where the running program's own executable file is on the host.
#pragma once
#include <string>

namespace platform {

// The path this process's executable was started from, links resolved, as
// the kernel names it. When another file has since taken that name (a
// concurrent self-patch, an upgrade) the path is still the name, which now
// gives the newer file: the one the next start runs and a patch must change.
std::string ownExecutablePath();

}  // namespace platform
