/*
 * Opens the folder for session sockets and makes sure it is the effective user's alone. The folder
 * is opened first and then judged through its descriptor, so the checks and later use concern the
 * same folder even if the path is changed meanwhile. Failures leave as exceptions naming the path.
 */
#include "host/starts/socket_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace host {

namespace {
[[noreturn]] void refuseFolder(const std::string& path, const std::string& why) {
    throw std::runtime_error("socket folder " + path + ": " + why);
}
}  // namespace

SocketFolder openPrivateFolder(const std::string& path, bool create) {
    bool created = create && ::mkdir(path.c_str(), 0700) == 0;
    // A folder that already exists is no error here; it goes through the same owner and mode
    // checks as a new one.
    if (create && !created && errno != EEXIST) refuseFolder(path, std::strerror(errno));
    SocketFolder folder{path, Fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))};
    if (!folder.fd) {
        // Kept because the lstat below may overwrite errno.
        int error = errno;
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) refuseFolder(path, "is a link");
        refuseFolder(path, error == ENOTDIR ? "is not a folder" : std::strerror(error));
    }
    // A umask may have taken owner bits from the mode asked for.
    if (created && ::fchmod(folder.fd.get(), 0700) != 0) refuseFolder(path, std::strerror(errno));
    struct stat status {};
    if (::fstat(folder.fd.get(), &status) != 0) refuseFolder(path, std::strerror(errno));
    if (status.st_uid != ::geteuid())
        refuseFolder(path,
                     "belongs to user " + std::to_string(status.st_uid) + ", not to " + std::to_string(::geteuid()));
    // 077 covers the group's and others' bits: 0750 leaves 050 and is refused, 0700 leaves 0.
    if (status.st_mode & 077) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        refuseFolder(path, std::string("mode ") + mode + " lets others in");
    }
    return folder;
}

SocketFolder sessionSocketFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return openPrivateFolder(runtime, false);
    return openPrivateFolder("/tmp/dizerod-" + std::to_string(::geteuid()), true);
}

}  // namespace host
