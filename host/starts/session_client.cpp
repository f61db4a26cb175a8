/*
 * Hands a start to a running session over its Unix socket and turns the outcome into output and an
 * exit code. startInSession takes the path from the environment and calls askSession, which checks
 * the socket's owner, connects, checks the peer, sends one request frame and reads one answer
 * frame. Two deadlines bound the exchange: one for connecting and sending, one for the answer.
 * Failures come back as a Refusal, and only a stale one lets the caller boot a PC of its own. Text
 * from outside passes through printableAnswer before it is shown.
 */
#include "host/starts/session_client.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/starts/socket_folder.h"
#include "host/system/fd.h"
#include "unicode/utf8.h"

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// Nothing listens where the socket was: a session that ended without
// removing it, or none at all.
bool meansStale(int error) { return error == ENOENT || error == ECONNREFUSED; }

// Clamped at zero because poll takes a negative timeout as no limit at all. Fractions are cut off:
// with 0.4 ms left this gives 0, and poll looks once without waiting.
int millisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return int(std::max<long long>(0, left));
}

// Waits for `events` on the non-blocking `fd` until `deadline`; false when
// it has not come by then.
bool waitUntil(int fd, short events, Clock::time_point deadline) {
    // The time left is worked out anew each round, so a signal that interrupts poll does not
    // lengthen the wait.
    for (;;) {
        pollfd ready{fd, events, 0};
        int n = ::poll(&ready, 1, millisecondsLeft(deadline));
        if (n > 0) return true;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A session gone mid-request makes a failed send, not a SIGPIPE. False when
// it could not all be sent by `deadline`.
bool sendAll(int fd, const std::vector<uint8_t>& bytes, Clock::time_point deadline) {
    // A send may take only part: of 300 bytes with 200 taken, the next round offers the 100 from
    // offset 200.
    for (size_t at = 0; at < bytes.size();) {
        ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EAGAIN) {
            if (!waitUntil(fd, POLLOUT, deadline)) return false;
            continue;
        }
        if (sent <= 0) return false;
        at += size_t(sent);
    }
    return true;
}

// Late means the deadline passed with bytes still to come; Closed covers both an orderly end and a
// failed read before the buffer was full.
enum class Received { Whole, Closed, Late };

// Fills `into` whole by `deadline`.
Received receiveAll(int fd, uint8_t* into, size_t length, Clock::time_point deadline) {
    for (size_t at = 0; at < length;) {
        ssize_t got = ::recv(fd, into + at, length - at, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) {
            if (!waitUntil(fd, POLLIN, deadline)) return Received::Late;
            continue;
        }
        if (got <= 0) return Received::Closed;
        at += size_t(got);
    }
    return Received::Whole;
}

// %g drops trailing zeros: 5000 ms reads "5 s", 1500 ms reads "1.5 s".
std::string seconds(std::chrono::milliseconds limit) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", double(limit.count()) / 1000);
    return text;
}

// The socket, its folder and the process behind it are checked for the
// caller's own before anything is sent: a request names the caller's files.
std::optional<Refusal> checkSocketOwner(const std::string& socketPath) {
    struct stat status {};
    // lstat looks at the name itself, so a symbolic link fails the socket test below even when it
    // leads to a socket.
    if (::lstat(socketPath.c_str(), &status) != 0) return Refusal{std::strerror(errno), meansStale(errno)};
    if (!S_ISSOCK(status.st_mode)) return Refusal{"not a socket"};
    if (status.st_uid != ::geteuid())
        return Refusal{"the socket belongs to user " + std::to_string(status.st_uid) + ", not to " +
                       std::to_string(::geteuid())};
    try {
        // Called for its checks alone: the folder handle it returns closes at once, and with false
        // a missing folder is not made.
        openPrivateFolder(std::filesystem::path(socketPath).parent_path().string(), false);
    } catch (const std::runtime_error& error) {
        return Refusal{error.what()};
    }
    return std::nullopt;
}

}  // namespace

std::variant<StartAnswer, Refusal> askSession(const std::string& socketPath, const StartRequest& request,
                                              const AskLimits& limits) {
    sockaddr_un address{};
    // The limit keeps one byte for the closing zero, which the memcpy below copies along with the
    // path.
    if (socketPath.size() >= sizeof address.sun_path) return Refusal{"the socket path is too long"};
    if (auto refused = checkSocketOwner(socketPath)) return *refused;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Fd session(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!session) return Refusal{std::string("socket: ") + std::strerror(errno)};
    // A connect waits while the session's backlog is full; the send time
    // limit bounds that wait.
    auto toSend = std::chrono::duration_cast<std::chrono::microseconds>(limits.send).count();
    // Whole seconds and the rest in microseconds: 1500 ms is 1500000 µs, giving 1 and 500000.
    timeval sendLimit{time_t(toSend / 1000000), suseconds_t(toSend % 1000000)};
    ::setsockopt(session.get(), SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    Clock::time_point sendBy = Clock::now() + limits.send;
    int connected;
    // A signal may break off the connect; it is tried again only while the send limit lasts.
    do {
        connected = ::connect(session.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR && Clock::now() < sendBy);
    // Running into the send limit is not stale: something listens there but is busy, so the start
    // is refused rather than run elsewhere.
    if (connected != 0 && errno == EAGAIN) return Refusal{"the session took no caller for " + seconds(limits.send)};
    if (connected != 0) return Refusal{std::strerror(errno), meansStale(errno)};
    // The kernel supplies these credentials, so they do not depend on anything the other side
    // sends.
    ucred peer{};
    socklen_t length = sizeof peer;
    if (::getsockopt(session.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return Refusal{std::string("SO_PEERCRED: ") + std::strerror(errno)};
    if (peer.uid != ::geteuid())
        return Refusal{"the session belongs to user " + std::to_string(peer.uid) + ", not to " +
                       std::to_string(::geteuid())};
    ::fcntl(session.get(), F_SETFL, O_NONBLOCK);
    // A session that refuses at once closes before taking the whole request;
    // its refusal is read all the same.
    bool sent = sendAll(session.get(), encodeRequest(request), sendBy);
    Clock::time_point answerBy = Clock::now() + limits.answer;
    std::string late = "the session did not answer within " + seconds(limits.answer);
    uint8_t header[FRAME_HEADER_BYTES];
    // After an incomplete send the header is awaited only until sendBy: enough to pick up a
    // refusal already on its way, without spending the whole answer limit on a request that never
    // arrived.
    Received got = receiveAll(session.get(), header, sizeof header, sent ? answerBy : sendBy);
    if (got == Received::Late) return Refusal{sent ? late : "the session took no request for " + seconds(limits.send)};
    if (got == Received::Closed) return Refusal{"the session closed without an answer"};
    uint32_t frame = frameLength(header);
    // Tested before the vector is made, since the length comes from the other side and would
    // otherwise set how much memory is taken. A length of 0 passes, reads nothing and is refused
    // by parseAnswer as empty.
    if (frame > ANSWER_MAX_BYTES) return Refusal{"the session's answer is too long"};
    std::vector<uint8_t> payload(frame);
    got = receiveAll(session.get(), payload.data(), frame, answerBy);
    if (got == Received::Late) return Refusal{late};
    if (got == Received::Closed) return Refusal{"the session closed without an answer"};
    return parseAnswer(payload);
}

std::string printableAnswer(const std::string& output) {
    std::string shown;
    std::string_view rest = output;
    while (!rest.empty()) {
        unicode::Utf8Char next = unicode::decodeUtf8(rest);
        char32_t c = next.codePoint;
        // C1 controls are valid UTF-8 when written as two bytes, so they need the range test
        // besides the status.
        if (next.status != unicode::Utf8Status::Valid || (c >= 0x80 && c < 0xA0)) {
            unicode::appendUtf8(shown, unicode::REPLACEMENT_CHARACTER);
        } else if (c == '\n' || c == '\r' || c == '\t' || c == '\a' || (c >= 0x20 && c != 0x7F)) {
            shown.append(rest.substr(0, next.length));
        } else {
            shown += '^';
            shown += char(c ^ 0x40);  // ^[ for Esc, ^? for DEL
        }
        // Removing more than the view holds is undefined, so the step is capped at what is left.
        rest.remove_prefix(std::min(next.length, rest.size()));
    }
    return shown;
}

std::optional<int> startInSession(const std::vector<std::string>& args) {
    const char* socketPath = std::getenv("DIZEROD_SESSION");
    if (!socketPath || !socketPath[0]) return std::nullopt;
    auto outcome = askSession(socketPath, StartRequest{args, ::isatty(STDOUT_FILENO) == 1});
    if (const Refusal* refusal = std::get_if<Refusal>(&outcome)) {
        // Both strings come from outside this program, the message possibly from the session and
        // the path from the environment, so they are filtered like the output.
        std::string why = printableAnswer(refusal->message), where = printableAnswer(socketPath);
        // Only a stale socket falls back to a start of its own; any other refusal ends here, so a
        // live session is not passed over.
        if (refusal->stale) {
            std::fprintf(stderr, "dizerod: DIZEROD_SESSION=%s: %s; starting a session of its own\n", where.c_str(),
                         why.c_str());
            return std::nullopt;
        }
        std::fprintf(stderr, "dizerod: DIZEROD_SESSION=%s: %s\n", where.c_str(), why.c_str());
        return EXIT_SESSION_REFUSED;
    }
    const StartAnswer& answer = std::get<StartAnswer>(outcome);
    std::string shown = printableAnswer(answer.output);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
    return answer.exitCode;
}

}  // namespace host
