/*
 * Runs one start request off screen and packs its exit code and console output into the answer.
 */
#include "host/starts/second_start.h"

#include "platform/controls.h"
#include "platform/plain_text.h"

namespace host {

StartAnswer runSecondStart(const StartRequest& request, const std::string& exePath) {
    platform::RunResult result = platform::runProgramOffScreen("dizerod", request.args, exePath);
    StartAnswer answer;
    // The exit code of a program that stays resident is dropped for 0.
    answer.exitCode = result.resident ? 0 : result.exitCode;
    if (request.stdoutIsTerminal) {
        answer.output = result.output;
    } else {
        platform::PlainText plain;
        answer.output = platform::toPlainText(plain, result.output) + platform::flushPlainText(plain);
    }
    return answer;
}

}  // namespace host
