// The session's end of the socket through which `dizerod` commands typed in
// the hosted shell reach the session's PC.
//
// The session's poll loop owns the timing: it polls `pollFd()` for input and
// calls `service()` when it is readable; that accepts callers, reads their
// requests and refuses what is not a well-formed request of one of the
// session's own user, never blocking. Requests are only queued there;
// `runPendingStarts` runs them, in the order they came, and the loop calls it
// where the PC may run a program (at its top level, no window up).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/starts/socket_folder.h"
#include "host/starts/start_request.h"
#include "host/system/fd.h"

namespace host {

// Callers held at most: one more takes the place of the oldest that has sent
// nothing yet, or is refused when every one has.
constexpr size_t CALLERS_MAX = 16;
// A caller sends its request at once; one that has not sent it whole this
// long after it was taken is turned away, so that callers that never send
// cannot hold every place.
constexpr std::chrono::milliseconds REQUEST_WAIT{3000};

struct StartServer {
    // Listens on a socket of a name of its own in `folder` (a folder from
    // openPrivateFolder), for callers of the effective user `uid`. Throws
    // std::runtime_error when the socket cannot be made.
    explicit StartServer(SocketFolder folder, uid_t uid);
    // Closes every connection and removes the socket.
    ~StartServer();
    StartServer(const StartServer&) = delete;
    StartServer& operator=(const StartServer&) = delete;

    // What DIZEROD_SESSION holds for the hosted program.
    const std::string& socketPath() const { return path; }
    // Readable when `service` has something to do.
    int pollFd() const { return epollFd.get(); }
    void service();

    // Requests read whole that wait for runPendingStarts.
    size_t pendingStarts() const { return pending.size(); }
    // Runs each waiting request with `run` and sends its answer. A caller that
    // has gone meanwhile has its start run all the same; its answer is dropped.
    void runPendingStarts(const std::function<StartAnswer(const StartRequest&)>& run);

private:
    struct Connection {
        Fd fd;
        std::chrono::steady_clock::time_point requestBy;
        std::vector<uint8_t> in;   // the frame read so far
        std::vector<uint8_t> out;  // the answer not yet sent
        bool waiting = false;      // its request is queued
    };

    void accept();
    void read(uint64_t id);
    void send(uint64_t id);
    void refuse(int fd, const std::string& message);
    void hangUp(uint64_t id);
    // Turns away the callers whose time to send is over and sets the timer
    // for the next.
    void expire();

    SocketFolder folder;
    std::string name;  // the socket's name in the folder
    std::string path;
    uid_t owner;
    Fd listenFd;
    Fd epollFd;
    Fd timerFd;  // in the epoll set: readable when a caller's time to send is over
    // Kept open to be given up when the process is out of descriptors, so a
    // caller can still be accepted and turned away instead of leaving the
    // listener readable for ever.
    Fd spareFd;
    uint64_t nextId = 2;  // 0 and 1 stand for the listening socket and the timer
    std::map<uint64_t, Connection> connections;
    struct Pending {
        uint64_t id;
        StartRequest request;
    };
    std::deque<Pending> pending;
};

}  // namespace host
