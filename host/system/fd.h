// A file descriptor with one owner: closed once, when the owner lets it go,
// and moved, never copied, so that no copy of it is left to close it again
// or to use it after.
#pragma once
#include <utility>

namespace host {

class Fd {
public:
    Fd() = default;
    // Takes `fd`; -1 (what a failed call returns) owns nothing.
    explicit Fd(int fd) noexcept : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    // The descriptor, lent: it stays this owner's to close.
    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Closes what it holds now and takes `fd` in its place.
    void reset(int fd = -1) noexcept;
    // Hands the descriptor to an owner that closes it itself (a DIR from
    // fdopendir) and holds nothing after.
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

}  // namespace host
