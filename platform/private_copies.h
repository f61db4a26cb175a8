// The private copies through which executables are rewritten (see
// host_file_writes.h). A copy is a file of no name (O_TMPFILE) while it is
// written, so a process killed meanwhile leaves nothing behind. It is
// named ".NAME.XXXXXX" beside its target only for the moment before it
// replaces the target, or all along where the file system has no unnamed
// files. Its maker holds a lock on it all that time, so a copy left by a
// process that died is known by nobody holding it.
#pragma once
#include <string>

#include "platform/host_file_writes.h"

namespace platform {

// A copy of the whole file open on `original` (copy.target), with its mode
// and, where it may be given, its owner: its descriptor, or -1 with errno
// set. Copies of the target left by dead processes are removed first.
int makePrivateCopy(int original, PrivateCopy& copy);
// Puts the copy open on `fd` in place of its target and closes `fd`; false
// when it could not be, and then the copy is gone.
bool replaceTarget(int fd, const PrivateCopy& copy);
// Closes `fd` and removes the copy.
void dropCopy(int fd, const PrivateCopy& copy);

}  // namespace platform
