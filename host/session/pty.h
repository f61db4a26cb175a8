// The hosted program: a child process on the slave side of a new pty, which
// the session reads and writes through the master side.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

#include "host/system/fd.h"

namespace host {

struct HostedProgram {
    pid_t pid = -1;
    Fd master;  // non-blocking, closed on exec
};

struct HostedStart {
    std::vector<std::string> argv;                         // argv[0] is looked up in PATH
    std::vector<std::pair<std::string, std::string>> env;  // set in the child's environment
    int rows = 24;
    int cols = 80;
};

// Starts the program in a session of its own with the pty as its
// controlling terminal. Throws std::runtime_error when no pty can be had;
// a program that cannot be run exits with 127 after saying so on the pty.
HostedProgram startHosted(const HostedStart& start);
// Whether `name` names a program that can be run: a path with a slash as
// it stands, otherwise looked up in PATH as execvp does.
bool canRun(const std::string& name);
// Tells the pty (and so the program, with SIGWINCH) its new size.
void resizePty(int master, int rows, int cols);
// The exit code a shell would report for a wait status: the code, or 128
// plus the signal that ended the program.
int exitCodeOf(int waitStatus);

}  // namespace host
