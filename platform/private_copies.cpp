#include "platform/private_copies.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr size_t RANDOM_LETTERS = 6;  // as mkostemp's XXXXXX, of these
constexpr std::string_view COPY_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool isCopyLetter(char c) { return COPY_LETTERS.find(c) != std::string_view::npos; }

std::string copyPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

bool isCopyName(const std::string& name, const std::string& prefix) {
    if (name.size() != prefix.size() + RANDOM_LETTERS || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); i++)
        if (!isCopyLetter(name[i])) return false;
    return true;
}

// Removes the copies of `target` that no live process holds locked.
void removeStaleCopies(const fs::path& target) {
    const std::string prefix = copyPrefix(target);
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(target.parent_path(), error)) {
        const std::string path = entry.path().string();
        if (!isCopyName(entry.path().filename().string(), prefix)) continue;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {
        }, named{};
        // Locked, it is still the same file under that name when it goes.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

std::string randomCopyName(const fs::path& target) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, COPY_LETTERS.size() - 1);
    std::string name = copyPrefix(target);
    for (size_t i = 0; i < RANDOM_LETTERS; i++) name += COPY_LETTERS[pick(random)];
    return (target.parent_path() / name).string();
}

// A new file for the copy, locked: unnamed where the file system allows.
int newCopyFile(const fs::path& target, PrivateCopy& copy) {
    int fd = ::open(target.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = (target.parent_path() / (copyPrefix(target) + "XXXXXX")).string();
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        copy.name = name;
    }
    // Only a process of ours could hold it already; the lock is advice.
    ::flock(fd, LOCK_EX | LOCK_NB);
    return fd;
}

// Copies all of `from` into `to`; false on a failure, errno set.
bool copyContents(int from, int to) {
    char buffer[65536];
    for (off_t at = 0;;) {
        ssize_t got = ::pread(from, buffer, sizeof buffer, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
        at += got;
    }
}

// A name beside `target` for the unnamed copy open on `fd`; empty when it
// cannot be given one.
std::string linkCopy(int fd, const fs::path& target) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int tries = 0; tries < 100; tries++) {
        std::string name = randomCopyName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) break;
    }
    return {};
}

}  // namespace

int makePrivateCopy(int original, PrivateCopy& copy) {
    struct stat status {};
    if (::fstat(original, &status) != 0) return -1;
    removeStaleCopies(copy.target);
    int fd = newCopyFile(copy.target, copy);
    if (fd < 0) return -1;
    bool copied = copyContents(original, fd);
    if (copied) {
        // The owner too where we may give it (as root); otherwise the copy
        // is ours. The mode after the owner, which may clear set-id bits.
        if (::fchown(fd, status.st_uid, status.st_gid) != 0) errno = 0;
        copied = ::fchmod(fd, status.st_mode & 07777) == 0;
    }
    if (!copied) {
        int error = errno;
        if (!copy.name.empty()) ::unlink(copy.name.c_str());
        copy.name.clear();
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool replaceTarget(int fd, const PrivateCopy& copy) {
    // No program can be started from a file open for writing (ETXTBSY): the
    // copy is held from here on by a descriptor for reading, locked before
    // the copy is named.
    int held = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
    ::close(fd);
    if (held < 0) {
        dropCopy(-1, copy);
        return false;
    }
    ::flock(held, LOCK_EX | LOCK_NB);
    std::string name = copy.name.empty() ? linkCopy(held, copy.target) : copy.name;
    bool stored = !name.empty() && ::rename(name.c_str(), copy.target.c_str()) == 0;
    if (!stored && !name.empty()) ::unlink(name.c_str());
    ::close(held);
    return stored;
}

void dropCopy(int fd, const PrivateCopy& copy) {
    if (!copy.name.empty()) ::unlink(copy.name.c_str());
    if (fd >= 0) ::close(fd);
}

}  // namespace platform
