// The descriptors' owner and the guard that puts the process back: a
// descriptor is closed exactly once, and only dispositions the session set
// are ever put back, once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "host/session/session_guard.h"
#include "host/session/signals.h"
#include "host/system/fd.h"

namespace {

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// The lowest free descriptor: the same before and after a test that leaks none.
int nextFree() {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

sighandler_t dispositionOf(int signal) {
    struct sigaction now {};
    ::sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

void noted(int) {}

// Standard output on /dev/null while it lives, so that no terminal is found
// whatever the test runs in.
struct NoTerminal {
    int saved;
    NoTerminal() : saved(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    ~NoTerminal() {
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
    }
};

TEST(Fd, ADescriptorIsClosedOnceByItsLastOwnerAndNeverByOneItMovedFrom) {
    int lowest = nextFree();
    int number;
    {
        host::Fd first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        number = first.get();
        host::Fd second = std::move(first);
        EXPECT_FALSE(first);
        host::Fd third(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        int replaced = third.get();
        third = std::move(second);  // closes what `third` held
        EXPECT_FALSE(isOpen(replaced));
        EXPECT_EQ(third.get(), number);
        EXPECT_TRUE(isOpen(number));
    }
    EXPECT_FALSE(isOpen(number));
    EXPECT_EQ(nextFree(), lowest);
}

TEST(CaughtSignals, SignalsComeAsBytesAndOnlyTheDispositionsFoundArePutBackOnce) {
    ::signal(SIGHUP, SIG_IGN);  // as under nohup
    ::signal(SIGWINCH, SIG_DFL);
    int lowest = nextFree();
    {
        host::CaughtSignals caught;
        EXPECT_NE(dispositionOf(SIGHUP), SIG_IGN);
        EXPECT_EQ(dispositionOf(SIGPIPE), SIG_IGN);
        ::raise(SIGWINCH);
        unsigned char byte = 0;
        ASSERT_EQ(::read(caught.readEnd(), &byte, 1), 1);
        EXPECT_EQ(byte, SIGWINCH);

        caught.release();
        EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
        EXPECT_EQ(dispositionOf(SIGWINCH), SIG_DFL);
        // Set after the release, it is not the session's to put back.
        ::signal(SIGWINCH, noted);
    }
    EXPECT_EQ(dispositionOf(SIGWINCH), noted);
    EXPECT_EQ(nextFree(), lowest);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGWINCH, SIG_DFL);
}

TEST(SessionGuard, WithoutATerminalItThrowsAndLeavesTheProcessAsItFoundIt) {
    ::signal(SIGHUP, SIG_IGN);
    ::signal(SIGINT, noted);
    sighandler_t pipeBefore = dispositionOf(SIGPIPE);
    int lowest = nextFree();
    {
        NoTerminal none;
        EXPECT_THROW(host::SessionGuard guard, std::runtime_error);
    }
    EXPECT_EQ(dispositionOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(dispositionOf(SIGINT), noted);
    EXPECT_EQ(dispositionOf(SIGPIPE), pipeBefore);
    EXPECT_EQ(nextFree(), lowest);
    ::signal(SIGHUP, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace
