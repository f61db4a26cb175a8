#include "host/starts/start_server.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

namespace host {

namespace {

constexpr int LISTEN_BACKLOG = 16;
constexpr int NAME_ATTEMPTS = 8;
constexpr int EVENTS_AT_ONCE = 16;
// The epoll set's ids below the first caller's.
constexpr uint64_t LISTENER_ID = 0;
constexpr uint64_t TIMER_ID = 1;

[[noreturn]] void socketError(const std::string& what) {
    throw std::runtime_error("session socket: " + what + ": " + std::strerror(errno));
}

// dizerod-PID-XXXXXXXX: the process makes it unique among live sessions, the
// random part among those that left a socket behind.
std::string uniqueName() {
    uint32_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) socketError("getrandom");
    char name[48];
    std::snprintf(name, sizeof name, "dizerod-%d-%08x", int(::getpid()), random);
    return name;
}

// The callers have checked that the path fits in sun_path.
sockaddr_un addressFor(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

// Sockets of sessions that ended without removing theirs (killed, or the
// machine went down): nothing listens there any more.
void removeStaleSockets(const SocketFolder& folder) {
    Fd listed(::openat(folder.fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* opened = listed ? ::fdopendir(listed.get()) : nullptr;
    if (!opened) return;
    // The listing owns the descriptor now and closes it with itself.
    std::unique_ptr<DIR, int (*)(DIR*)> entries(opened, ::closedir);
    static_cast<void>(listed.release());
    while (const dirent* entry = ::readdir(entries.get())) {
        std::string name = entry->d_name;
        struct stat status {};
        if (name.rfind("dizerod-", 0) != 0 ||
            ::fstatat(folder.fd.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISSOCK(status.st_mode))
            continue;
        std::string through = "/proc/self/fd/" + std::to_string(folder.fd.get()) + "/" + name;
        if (through.size() >= sizeof(sockaddr_un::sun_path)) continue;
        sockaddr_un address = addressFor(through);
        Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!probe) continue;
        if (::connect(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 && errno == ECONNREFUSED)
            ::unlinkat(folder.fd.get(), name.c_str(), 0);
    }
}

}  // namespace

StartServer::StartServer(SocketFolder f, uid_t uid) : folder(std::move(f)), owner(uid) {
    removeStaleSockets(folder);
    listenFd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listenFd) socketError("socket");
    // Bound through the open folder, so the socket lands in the folder that
    // was checked whatever has happened to its path since.
    std::string throughFolder = "/proc/self/fd/" + std::to_string(folder.fd.get()) + "/";
    for (int attempt = 0;; attempt++) {
        name = uniqueName();
        path = folder.path + "/" + name;
        if (path.size() >= sizeof(sockaddr_un::sun_path) ||
            (throughFolder + name).size() >= sizeof(sockaddr_un::sun_path))
            throw std::runtime_error("session socket: the path " + path + " is too long for a socket");
        sockaddr_un address = addressFor(throughFolder + name);
        if (::bind(listenFd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
        if (errno != EADDRINUSE || attempt + 1 == NAME_ATTEMPTS) socketError("bind " + path);
    }
    epollFd.reset(::epoll_create1(EPOLL_CLOEXEC));
    timerFd.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC));
    spareFd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    epoll_event listening{};
    listening.events = EPOLLIN;
    listening.data.u64 = LISTENER_ID;
    epoll_event timing{};
    timing.events = EPOLLIN;
    timing.data.u64 = TIMER_ID;
    if (::fchmodat(folder.fd.get(), name.c_str(), 0600, 0) != 0 || ::listen(listenFd.get(), LISTEN_BACKLOG) != 0 ||
        !epollFd || ::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, listenFd.get(), &listening) != 0 || !timerFd ||
        ::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, timerFd.get(), &timing) != 0) {
        int error = errno;
        ::unlinkat(folder.fd.get(), name.c_str(), 0);
        errno = error;
        socketError("listen on " + path);
    }
}

// The descriptors close with their owners after this.
StartServer::~StartServer() { ::unlinkat(folder.fd.get(), name.c_str(), 0); }

void StartServer::service() {
    epoll_event events[EVENTS_AT_ONCE];
    int count = ::epoll_wait(epollFd.get(), events, EVENTS_AT_ONCE, 0);
    for (int i = 0; i < count; i++) {
        uint64_t id = events[i].data.u64;
        uint32_t what = events[i].events;
        if (id == LISTENER_ID) {
            accept();
            continue;
        }
        if (id == TIMER_ID) continue;  // looked at below, once every caller has been read
        if ((what & EPOLLIN) && connections.count(id)) read(id);
        if ((what & (EPOLLHUP | EPOLLERR)) && connections.count(id)) hangUp(id);
        if ((what & EPOLLOUT) && connections.count(id)) send(id);
    }
    expire();
}

void StartServer::expire() {
    auto now = std::chrono::steady_clock::now();
    auto next = std::chrono::steady_clock::time_point::max();
    for (auto at = connections.begin(); at != connections.end();) {
        Connection& caller = at->second;
        bool sending = !caller.waiting && caller.out.empty();
        if (sending && caller.requestBy <= now) {
            refuse(caller.fd.get(), "no request within " + std::to_string(REQUEST_WAIT.count()) + " ms");
            at = connections.erase(at);
            continue;
        }
        if (sending) next = std::min(next, caller.requestBy);
        ++at;
    }
    // Read or not, the timer is set anew: to the next caller's time, or off.
    uint64_t expirations = 0;
    [[maybe_unused]] ssize_t got = ::read(timerFd.get(), &expirations, sizeof expirations);
    itimerspec when{};
    if (next != std::chrono::steady_clock::time_point::max()) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count();
        ns = std::max<long long>(ns, 1);  // zero would turn the timer off
        when.it_value = {time_t(ns / 1000000000), long(ns % 1000000000)};
    }
    ::timerfd_settime(timerFd.get(), 0, &when, nullptr);
}

// Every caller waiting is taken in one wake-up, each checked for the
// session's user before anything of it is read.
void StartServer::accept() {
    for (;;) {
        Fd caller(::accept4(listenFd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!caller) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if ((errno == EMFILE || errno == ENFILE) && spareFd) {
                spareFd.reset();
                Fd turnedAway(::accept4(listenFd.get(), nullptr, nullptr, SOCK_CLOEXEC));
                bool acceptedOne = bool(turnedAway);
                // Closed before the spare is opened again, in the one free slot.
                turnedAway.reset();
                spareFd.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
                // Out of descriptors, accept fails before it looks for a caller.
                if (!acceptedOne) return;
                continue;
            }
            return;  // none left, or none to be had now
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(caller.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != owner) {
            refuse(caller.get(), "this session belongs to another user");
            continue;
        }
        // Full, a caller that has sent nothing yet makes way for the new
        // one, so that callers that never send cannot keep others out.
        if (connections.size() >= CALLERS_MAX) {
            auto oldest = connections.end();
            for (auto at = connections.begin(); at != connections.end(); ++at)
                if (!at->second.waiting && at->second.out.empty() && at->second.in.empty() &&
                    (oldest == connections.end() || at->second.requestBy < oldest->second.requestBy))
                    oldest = at;
            if (oldest == connections.end()) {
                refuse(caller.get(), "too many callers are waiting");
                continue;
            }
            refuse(oldest->second.fd.get(), "too many callers are waiting");
            connections.erase(oldest);
        }
        uint64_t id = nextId++;
        epoll_event reading{};
        reading.events = EPOLLIN;
        reading.data.u64 = id;
        if (::epoll_ctl(epollFd.get(), EPOLL_CTL_ADD, caller.get(), &reading) != 0) continue;
        Connection& added = connections[id];
        added.fd = std::move(caller);
        added.requestBy = std::chrono::steady_clock::now() + REQUEST_WAIT;
    }
}

// A frame may come in pieces: what has come is kept until the frame is
// whole, and a caller with a request queued or an answer going is not read.
void StartServer::read(uint64_t id) {
    Connection& caller = connections.at(id);
    if (caller.waiting || !caller.out.empty()) return;
    for (;;) {
        size_t want = FRAME_HEADER_BYTES - std::min(caller.in.size(), FRAME_HEADER_BYTES);
        if (want == 0) {
            uint32_t length =
                frameLength(std::span<const uint8_t, FRAME_HEADER_BYTES>(caller.in.data(), FRAME_HEADER_BYTES));
            if (length > REQUEST_MAX_BYTES) {
                refuse(caller.fd.get(),
                       "request of " + std::to_string(length) + " bytes, at most " + std::to_string(REQUEST_MAX_BYTES));
                connections.erase(id);
                return;
            }
            want = FRAME_HEADER_BYTES + length - caller.in.size();
            if (want == 0) break;
        }
        uint8_t buffer[REQUEST_MAX_BYTES];
        ssize_t got = ::recv(caller.fd.get(), buffer, std::min(want, sizeof buffer), 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (got <= 0) {  // gone before its request was whole
            hangUp(id);
            return;
        }
        caller.in.insert(caller.in.end(), buffer, buffer + got);
    }
    auto parsed = parseRequest(std::span<const uint8_t>(caller.in).subspan(FRAME_HEADER_BYTES));
    if (const Refusal* refusal = std::get_if<Refusal>(&parsed)) {
        refuse(caller.fd.get(), refusal->message);
        connections.erase(id);
        return;
    }
    // Only a hang-up matters now; what more the caller sends stays unread.
    epoll_event quiet{};
    quiet.data.u64 = id;
    ::epoll_ctl(epollFd.get(), EPOLL_CTL_MOD, caller.fd.get(), &quiet);
    caller.waiting = true;
    caller.in.clear();
    pending.push_back({id, std::get<StartRequest>(std::move(parsed))});
}

void StartServer::runPendingStarts(const std::function<StartAnswer(const StartRequest&)>& run) {
    while (!pending.empty()) {
        Pending next = std::move(pending.front());
        pending.pop_front();
        StartAnswer answer = run(next.request);
        auto caller = connections.find(next.id);
        if (caller == connections.end()) continue;
        caller->second.waiting = false;
        caller->second.out = encodeAnswer(answer);
        send(next.id);
    }
}

// What the socket does not take now goes when it is writable again; the
// connection ends once the answer is out, or the caller has gone.
void StartServer::send(uint64_t id) {
    Connection& caller = connections.at(id);
    while (!caller.out.empty()) {
        ssize_t sent = ::send(caller.fd.get(), caller.out.data(), caller.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            epoll_event writing{};
            writing.events = EPOLLOUT;
            writing.data.u64 = id;
            ::epoll_ctl(epollFd.get(), EPOLL_CTL_MOD, caller.fd.get(), &writing);
            return;
        }
        if (sent < 0) break;  // the caller has gone: its answer is dropped
        caller.out.erase(caller.out.begin(), caller.out.begin() + sent);
    }
    hangUp(id);
}

// Sends only: the connection's owner closes it.
void StartServer::refuse(int fd, const std::string& message) {
    std::vector<uint8_t> frame = encodeRefusal(message);
    // A small frame into an empty socket buffer: it goes at once or not at all.
    [[maybe_unused]] ssize_t sent = ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Closing the socket also takes it out of the epoll set.
void StartServer::hangUp(uint64_t id) { connections.erase(id); }

}  // namespace host
