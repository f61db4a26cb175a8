#include "platform/host_file_writes.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Copies all of `from` into `to`; false on a failure, errno set.
bool copyContents(int from, int to) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, buffer + done, size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

// A copy of the executable `real` beside it, with its mode and owner.
int openPrivateCopy(const std::string& real, const struct stat& status, PrivateCopy& copy) {
    std::filesystem::path target(real);
    std::string name = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int source = ::open(real.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return -1;
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        ::close(source);
        errno = error;
        return -1;
    }
    bool copied = copyContents(source, fd);
    int error = errno;
    ::close(source);
    if (copied) {
        // The owner too where we may give it (as root); otherwise the copy
        // is ours. The mode after the owner, which may clear set-id bits.
        if (::fchown(fd, status.st_uid, status.st_gid) != 0) errno = 0;
        copied = ::fchmod(fd, status.st_mode & 07777) == 0;
    }
    if (!copied) {
        error = errno;
        ::close(fd);
        ::unlink(name.c_str());
        errno = error;
        return -1;
    }
    copy.path = name;
    copy.target = real;
    copy.targetDevice = status.st_dev;
    copy.targetInode = status.st_ino;
    return fd;
}

}  // namespace

int openHostFileForWriting(const std::string& hostPath, int accessFlags, PrivateCopy& copy) {
    copy = PrivateCopy{};
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0) return -1;
    if (S_ISREG(status.st_mode) && !(status.st_mode & S_IWUSR)) {
        errno = EACCES;
        return -1;
    }
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        // Only who may write the file may replace it.
        if (::access(hostPath.c_str(), W_OK) != 0 && errno != ETXTBSY) return -1;
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(hostPath, error);
        if (error) {
            errno = error.value();
            return -1;
        }
        return openPrivateCopy(real.string(), status, copy);
    }
    return ::open(hostPath.c_str(), accessFlags | O_CLOEXEC);
}

bool closeHostFile(int fd, const PrivateCopy& copy) {
    if (copy.path.empty()) return fd < 0 || ::close(fd) == 0;
    bool keep = copy.written && !copy.failed;
    bool stored = keep && ::fsync(fd) == 0;
    ::close(fd);
    struct stat now {};
    stored = stored && ::stat(copy.target.c_str(), &now) == 0 && now.st_dev == copy.targetDevice &&
             now.st_ino == copy.targetInode;
    stored = stored && ::rename(copy.path.c_str(), copy.target.c_str()) == 0;
    if (!stored) ::unlink(copy.path.c_str());
    return stored || !keep;
}

void noteHostWrite(PrivateCopy& copy, long asked, long stored) {
    if (stored < asked) copy.failed = true;
    if (stored > 0 || asked == 0) copy.written = true;
}

}  // namespace platform
