// A whole session: the start-up on a new PC and, when the program goes
// resident, the hosted program in the terminal until it ends.
#pragma once
#include <string>
#include <vector>

namespace host {

struct SessionRequest {
    std::vector<std::string> programArgs;  // the options, for the start-up
    std::vector<std::string> command;      // what to host; empty: $SHELL, else /bin/sh
    std::string exePath;                   // the executable the start loads and patches
    std::string driveC;                    // host folder of drive C:
    bool clipboardWrites = false;          // --clipboard-write: the program may set the terminal's clipboard
};

// Runs the session in the terminal of standard input and output; the exit
// code is the start's when it does not go resident, else the hosted
// program's. A signal that ends the session is raised again once the
// terminal is restored; an emulator fault is thrown on after it.
int runSession(const SessionRequest& request);

}  // namespace host
