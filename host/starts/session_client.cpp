#include "host/starts/session_client.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/system/fd.h"

namespace host {

namespace {

// A session gone mid-request makes a failed send, not a SIGPIPE.
bool sendAll(int fd, const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        ssize_t sent = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += size_t(sent);
    }
    return true;
}

// Fills `into` whole; false at the end of the stream or an error.
bool receiveAll(int fd, uint8_t* into, size_t length) {
    for (size_t at = 0; at < length;) {
        ssize_t got = ::recv(fd, into + at, length - at, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += size_t(got);
    }
    return true;
}

}  // namespace

std::variant<StartAnswer, Refusal> askSession(const std::string& socketPath, const StartRequest& request) {
    sockaddr_un address{};
    if (socketPath.size() >= sizeof address.sun_path) return Refusal{"the socket path is too long"};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    Fd session(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!session) return Refusal{std::string("socket: ") + std::strerror(errno)};
    int connected;
    do {
        connected = ::connect(session.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (connected != 0 && errno == EINTR);
    if (connected != 0) return Refusal{std::strerror(errno)};
    // A session that refuses at once closes before taking the whole request;
    // its refusal is read all the same.
    sendAll(session.get(), encodeRequest(request));
    uint8_t header[FRAME_HEADER_BYTES];
    if (!receiveAll(session.get(), header, sizeof header)) return Refusal{"the session closed without an answer"};
    uint32_t length = frameLength(header);
    if (length > ANSWER_MAX_BYTES) return Refusal{"the session's answer is too long"};
    std::vector<uint8_t> payload(length);
    if (!receiveAll(session.get(), payload.data(), length)) return Refusal{"the session closed without an answer"};
    return parseAnswer(payload);
}

std::optional<int> startInSession(const std::vector<std::string>& args) {
    const char* socketPath = std::getenv("DIZEROD_SESSION");
    if (!socketPath || !socketPath[0]) return std::nullopt;
    auto outcome = askSession(socketPath, StartRequest{args, ::isatty(STDOUT_FILENO) == 1});
    if (const Refusal* refusal = std::get_if<Refusal>(&outcome)) {
        std::fprintf(stderr, "dizerod: DIZEROD_SESSION=%s: %s; starting a session of its own\n", socketPath,
                     refusal->message.c_str());
        return std::nullopt;
    }
    const StartAnswer& answer = std::get<StartAnswer>(outcome);
    std::fwrite(answer.output.data(), 1, answer.output.size(), stdout);
    std::fflush(stdout);
    return answer.exitCode;
}

}  // namespace host
