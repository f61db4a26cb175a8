// How DOS writes an existing host file. A file without its owner's write
// permission has the read-only attribute and is not opened for writing. An
// executable file is written as a private copy in its own folder, with its
// mode, that replaces the real file (links resolved) at the last close: a
// running program can be rewritten (Linux refuses to open it for writing),
// and no program is ever left half written. Until the first write the
// descriptor reads the real file; the copy is made then.
#pragma once
#include <string>

#include <sys/types.h>

namespace platform {

struct PrivateCopy {
    bool wanted = false;     // the file is written through a private copy
    bool made = false;       // the copy exists and the descriptor is its
    std::string name;        // the copy's name in the folder, while it has one
    std::string target;      // the real file it replaces
    dev_t targetDevice = 0;  // which file that was when it was opened
    ino_t targetInode = 0;
    bool written = false;
    bool failed = false;  // a write failed or fell short: the copy is dropped
};

// Opens the existing host file for writing (`accessFlags` O_WRONLY or
// O_RDWR): a descriptor, or -1 with errno set.
int openHostFileForWriting(const std::string& hostPath, int accessFlags, PrivateCopy& copy);
// Writes `count` bytes at `position` of the descriptor `fd`, which becomes
// the private copy's at the first write: the count stored, or -1 with errno
// set. Past the process's file-size limit the write fails (EFBIG) instead of
// the process being killed by SIGXFSZ.
long writeHostFile(int& fd, PrivateCopy& copy, const void* bytes, size_t count, off_t position);
// Sets the length of the file to `length`, as a write; false with errno set.
bool truncateHostFile(int& fd, PrivateCopy& copy, off_t length);
// The last close of a descriptor. A private copy that was written and had
// no failed write replaces its target, unless another file has taken the
// target's place meanwhile (a new version installed over it); any other is
// removed. False when the copy could not replace its target.
bool closeHostFile(int fd, const PrivateCopy& copy);

}  // namespace platform
