#include "platform/host_file_writes.h"

#include <cerrno>
#include <csignal>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private_copies.h"

namespace platform {

namespace {

// SIGXFSZ ignored for the lifetime of the record, so that a write past the
// file-size limit fails with EFBIG. Only for that long: an ignored signal
// would be inherited by every program the session starts.
struct FileSizeSignalIgnored {
    struct sigaction before {};
    FileSizeSignalIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &before);
    }
    ~FileSizeSignalIgnored() { ::sigaction(SIGXFSZ, &before, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};

// Makes `fd` the private copy's at the first write of a file that wants one.
bool readyForWrites(int& fd, PrivateCopy& copy) {
    if (!copy.wanted || copy.made) return true;
    if (copy.failed) {
        errno = EIO;
        return false;
    }
    int made = makePrivateCopy(fd, copy);
    if (made < 0) {
        copy.failed = true;
        return false;
    }
    ::close(fd);
    fd = made;
    copy.made = true;
    return true;
}

// A write of `asked` bytes that stored `stored` (-1: none, an error).
void noteWrite(PrivateCopy& copy, long asked, long stored) {
    if (stored < asked) copy.failed = true;
    if (stored > 0 || asked == 0) copy.written = true;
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
    constexpr int NEVER_WAIT = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        // Only who may write the file may replace it.
        if (::access(hostPath.c_str(), W_OK) != 0 && errno != ETXTBSY) return -1;
        std::error_code error;
        std::filesystem::path real = std::filesystem::canonical(hostPath, error);
        if (error) {
            errno = error.value();
            return -1;
        }
        int fd = ::open(real.c_str(), O_RDONLY | NEVER_WAIT);
        struct stat opened {};
        if (fd < 0 || ::fstat(fd, &opened) != 0) {
            int failure = errno;
            if (fd >= 0) ::close(fd);
            errno = failure;
            return -1;
        }
        copy.wanted = true;
        copy.target = real.string();
        copy.targetDevice = opened.st_dev;
        copy.targetInode = opened.st_ino;
        return fd;
    }
    return ::open(hostPath.c_str(), accessFlags | NEVER_WAIT);
}

long writeHostFile(int& fd, PrivateCopy& copy, const void* bytes, size_t count, off_t position) {
    FileSizeSignalIgnored limitFails;
    long put = readyForWrites(fd, copy) ? long(::pwrite(fd, bytes, count, position)) : -1;
    noteWrite(copy, long(count), put);
    return put;
}

bool truncateHostFile(int& fd, PrivateCopy& copy, off_t length) {
    FileSizeSignalIgnored limitFails;
    bool cut = readyForWrites(fd, copy) && ::ftruncate(fd, length) == 0;
    noteWrite(copy, 0, cut ? 0 : -1);
    return cut;
}

bool closeHostFile(int fd, const PrivateCopy& copy) {
    if (!copy.made) return fd < 0 || ::close(fd) == 0;
    bool keep = copy.written && !copy.failed;
    struct stat now {};
    if (keep && ::fsync(fd) == 0 && ::stat(copy.target.c_str(), &now) == 0 && now.st_dev == copy.targetDevice &&
        now.st_ino == copy.targetInode)
        return replaceTarget(fd, copy);
    dropCopy(fd, copy);
    return !keep;
}

}  // namespace platform
