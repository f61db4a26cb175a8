// The caller's side: `dizerod` started inside a session hands its start to
// that session instead of booting a PC of its own.
#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "host/starts/start_request.h"

namespace host {

// Sends `request` to the session listening at `socketPath` and waits for the
// answer (a request waits while the session's window is up). A refusal says
// why there is no answer: the socket cannot be reached, the session refused
// the request, or it went away first.
std::variant<StartAnswer, Refusal> askSession(const std::string& socketPath, const StartRequest& request);

// With DIZEROD_SESSION naming a session, runs the start there, writes its
// output to standard output and returns its exit code. Without one, or when
// that session cannot run it, returns nothing (after a one-line note on
// standard error in the second case): the start is this process's own.
std::optional<int> startInSession(const std::vector<std::string>& args);

}  // namespace host
