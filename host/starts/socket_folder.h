// The folder that holds a session's socket: one only its user can enter.
#pragma once
#include <string>

#include "host/system/fd.h"

namespace host {

// An open folder, kept open so that the socket is made and removed in
// exactly the folder that was checked.
struct SocketFolder {
    std::string path;
    Fd fd;
};

// Opens `path` as a folder of the effective user's own that nobody else may
// enter (no access for group or others), without following a link; with
// `create`, a missing folder is made with mode 0700 first. Throws
// std::runtime_error saying what is wrong.
SocketFolder openPrivateFolder(const std::string& path, bool create);

// The folder for this user's session sockets: $XDG_RUNTIME_DIR when it is set
// to an absolute path, else /tmp/dizerod-UID, made when missing; checked
// either way as openPrivateFolder does.
SocketFolder sessionSocketFolder();

}  // namespace host
