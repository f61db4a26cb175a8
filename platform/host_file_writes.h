// How DOS writes an existing host file. A file without its owner's write
// permission has the read-only attribute and is not opened for writing. An
// executable file is written as a private copy in its own folder, with its
// mode, that replaces the real file (links resolved) at the last close: a
// running program can be rewritten (Linux refuses to open it for writing),
// and no program is ever left half written.
#pragma once
#include <string>

#include <sys/types.h>

namespace platform {

struct PrivateCopy {
    std::string path;        // the copy; empty when the file is written in place
    std::string target;      // the real file it replaces
    dev_t targetDevice = 0;  // which file that was when the copy was made
    ino_t targetInode = 0;
    bool written = false;
    bool failed = false;  // a write failed or fell short: the copy is dropped
};

// Opens the existing host file for writing (`accessFlags` O_WRONLY or
// O_RDWR): a descriptor, or -1 with errno set.
int openHostFileForWriting(const std::string& hostPath, int accessFlags, PrivateCopy& copy);
// The last close of a descriptor. A private copy that was written and had
// no failed write replaces its target, unless another file has taken the
// target's place meanwhile (a new version installed over it); any other is
// removed. False when the copy could not replace its target.
bool closeHostFile(int fd, const PrivateCopy& copy);
// A write of `asked` bytes that stored `stored` (-1: none, an error).
void noteHostWrite(PrivateCopy& copy, long asked, long stored);

}  // namespace platform
