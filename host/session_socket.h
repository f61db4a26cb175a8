// Where a session listens for the starts made inside it: the path that
// DIZEROD_SESSION gives the hosted program.
#pragma once
#include <sys/types.h>

#include <string>

namespace host {

// In $XDG_RUNTIME_DIR when it is set, else in a folder of the user's own
// under /tmp; one socket a session, named for its process.
std::string sessionSocketPath(pid_t session);

}  // namespace host
