/*
 * Runs a start request off screen and answers with its exit code and its output, unchanged for a
 * terminal.
 */
#include "host/second_start.h"

#include "platform/controls.h"

namespace host {

namespace {
// DOS line ends as "\n" for a file or a pipe.
std::string plainText(const std::string& console) {
    std::string out;
    for (size_t i = 0; i < console.size(); i++) {
        // A lone or final CR stays: "a\r\r\n" becomes "a\r\n".
        if (console[i] == '\r' && i + 1 < console.size() && console[i + 1] == '\n') continue;
        out += console[i];
    }
    return out;
}
}  // namespace

StartAnswer runSecondStart(const StartRequest& request, const std::string& exePath) {
    platform::RunResult result = platform::runProgramOffScreen("dizerod", request.args, exePath);
    StartAnswer answer;
    // A program that stays resident reports 0, whatever exitCode holds.
    answer.exitCode = result.resident ? 0 : result.exitCode;
    answer.output = request.stdoutIsTerminal ? result.output : plainText(result.output);
    return answer;
}

}  // namespace host
