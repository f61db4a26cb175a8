/*
 * Finds the user's cache folder, creates it with access for its owner alone, and tells whether the
 * process that a file is named after still exists. cacheFolderPath only works out the path, while
 * userCacheFolder also makes and checks the folder and explains a failure in `problem`.
 */
#include "host/helpchoice/cache_folder.h"

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace host {

namespace fs = std::filesystem;

namespace {

// The base of user caches: an absolute XDG_CACHE_HOME, else HOME's .cache.
std::optional<fs::path> cacheBase() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".cache";
    // Reached when HOME is unset or not absolute; asks the user database for the effective user's
    // home.
    const passwd* user = ::getpwuid(::geteuid());
    if (user && user->pw_dir && user->pw_dir[0] == '/') return fs::path(user->pw_dir) / ".cache";
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> cacheFolderPath() {
    const std::optional<fs::path> base = cacheBase();
    if (!base) return std::nullopt;
    return *base / "dizerod";
}

std::optional<fs::path> userCacheFolder(std::string& problem) {
    const std::optional<fs::path> base = cacheBase();
    if (!base) {
        problem = "no home folder for a cache";
        return std::nullopt;
    }
    std::error_code error;
    // The error is not looked at: if the base is still missing, the mkdir below fails and reports
    // why.
    fs::create_directories(*base, error);
    const fs::path folder = *base / "dizerod";
    // An existing entry is no failure here, but what it is and who owns it is tested next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "cannot make " + folder.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat status {};
    // lstat does not follow a symbolic link, so a link in the folder's place is refused even if it
    // leads to a folder.
    if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        problem = folder.string() + " is not a folder of this user's";
        return std::nullopt;
    }
    // The mask takes in the set-id and sticky bits, so a mode such as 02700 is put right as well.
    if ((status.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        problem = "cannot set the mode of " + folder.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return folder;
}

bool sessionRuns(const fs::path& file) {
    // Reads the digits at the start of the name and stops at the first other character: "1234-a"
    // gives 1234. A name without a positive number counts as running.
    const long pid = std::strtol(file.filename().c_str(), nullptr, 10);
    if (pid <= 0) return true;
    // Signal 0 sends nothing and just tests for the process. Errors other than ESRCH, such as a
    // lack of permission, still count as running. The range test comes first so that the cast
    // cannot turn a large number into some other process's id.
    return pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

}  // namespace host
