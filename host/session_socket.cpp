/*
 * Builds a session's socket path from its process number, in a folder under XDG_RUNTIME_DIR when
 * that is absolute, else under /tmp by user id.
 */
#include "host/session_socket.h"

#include <unistd.h>

#include <cstdlib>

namespace host {

std::string sessionSocketPath(pid_t session) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && runtime[0] == '/' ? std::string(runtime) + "/dizerod"
                                                      : "/tmp/dizerod-" + std::to_string(getuid());
    return folder + "/session-" + std::to_string(session) + ".sock";
}

}  // namespace host
