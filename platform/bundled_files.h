// Where the bundled DOS files of drive C: are found on the host.
#pragma once
#include <string>

namespace platform {

// ../share/dizerod/drive_c from the running executable's real folder, as the
// build tree and an install lay them out; empty when it is not there.
std::string bundledDriveC();

}  // namespace platform
