#include "host/system/fd.h"

#include <unistd.h>

namespace host {

void Fd::reset(int fd) noexcept {
    // Linux frees the descriptor even when close is interrupted, so it is
    // never tried again: the number may already be another's.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

}  // namespace host
