// A `dizerod` start sent to the session, run on the session's PC as a new
// program beside the resident copy, the way a second start runs on a PC.
#pragma once
#include <string>

#include "host/starts/start_request.h"

namespace host {

// Runs the start with the request's arguments, loaded from and patching
// `exePath` like the session's own start. Its console output comes back
// instead of reaching the screen (plain text for a caller whose output is
// not a terminal), its exit code with it; a start that goes resident (a new
// install after -R) ends with 0. Call it only at the PC's top level.
StartAnswer runSecondStart(const StartRequest& request, const std::string& exePath);

}  // namespace host
