#include "platform/own_executable.h"

#include <climits>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
// What the kernel adds to the name of an executable no longer under it.
constexpr std::string_view GONE = " (deleted)";

bool sameFile(const char* a, const char* b) {
    struct stat first {
    }, second{};
    return ::stat(a, &first) == 0 && ::stat(b, &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}
}  // namespace

std::string ownExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || size_t(length) == sizeof buffer) return {};
    std::string path(buffer, size_t(length));
    // A name that really ends so is the running file itself.
    if (path.ends_with(GONE) && !sameFile(path.c_str(), "/proc/self/exe")) path.resize(path.size() - GONE.size());
    return path;
}

}  // namespace platform
