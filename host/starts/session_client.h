// The caller's side: `dizerod` started inside a session hands its start to
// that session instead of booting a PC of its own.
#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/starts/start_request.h"

namespace host {

// How long a caller waits on the session: to be taken and to hand over its
// request, then for the answer (a request waits while the session's window
// is up).
struct AskLimits {
    std::chrono::milliseconds send{5000};
    std::chrono::milliseconds answer{30000};
};

// Exit code of a start that a live session turned away or did not answer.
constexpr int EXIT_SESSION_REFUSED = 69;

// Sends `request` to the session listening at `socketPath` and waits for the
// answer. The socket and its folder must be the caller's own (its effective
// user, a folder no one else can enter), and so must the process that
// listens. A refusal says why there is no answer: nothing listens there
// (stale), the socket is not the caller's, the session refused the request,
// went away first or ran out of time.
std::variant<StartAnswer, Refusal> askSession(const std::string& socketPath, const StartRequest& request,
                                              const AskLimits& limits = {});

// The session's output as the caller's terminal may show it: line ends,
// tabs and the bell stay, any other control (an escape sequence's start, a
// C1 control, a byte that is no UTF-8) becomes a visible stand-in.
std::string printableAnswer(const std::string& output);

// With DIZEROD_SESSION naming a session, runs the start there, writes its
// output to standard output and returns its exit code. Without one, or with
// no session behind the socket, returns nothing (after a one-line note on
// standard error in the second case): the start is this process's own. A
// session that turned the start away or did not answer is said so on
// standard error, with EXIT_SESSION_REFUSED.
std::optional<int> startInSession(const std::vector<std::string>& args);

}  // namespace host
