/*
 * Opens a pty pair, forks, and runs the hosted command on the slave side while the caller keeps
 * the master. The parent builds the argument and environment arrays before the fork, so the child
 * only wires up its terminal, resets its signals and execs. Setup errors in the parent are thrown;
 * a failed exec shows up only as text on the pty and exit code 127, which exitCodeOf reads from
 * the wait status.
 */
#include "host/session/pty.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

extern char** environ;

namespace host {

namespace {
[[noreturn]] void failed(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void runChild(const char* slaveName, char* const argv[], char* const envp[]) {
    // Only a session leader without a controlling terminal can take one, so this must come before
    // TIOCSCTTY.
    setsid();
    Fd slave(open(slaveName, O_RDWR));
    if (!slave) _exit(127);
    ioctl(slave.get(), TIOCSCTTY, 0);
    dup2(slave.get(), STDIN_FILENO);
    dup2(slave.get(), STDOUT_FILENO);
    dup2(slave.get(), STDERR_FILENO);
    // Nothing here unwinds, so the slave is closed by hand, unless it came
    // out as one of the copies the program is given.
    if (slave.get() > STDERR_FILENO) slave.reset();
    // The session's own dispositions and mask are not the program's.
    sigset_t none;
    // A blocked mask and ignored signals both survive exec, so each has to be undone here.
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD, SIGHUP, SIGTERM, SIGWINCH})
        signal(sig, SIG_DFL);
    execvpe(argv[0], argv, envp);
    const char* reason = std::strerror(errno);
    const char prefix[] = "dizerod: cannot run ";
    ssize_t ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = write(STDERR_FILENO, argv[0], std::strlen(argv[0]));
    ignored = write(STDERR_FILENO, ": ", 2);
    ignored = write(STDERR_FILENO, reason, std::strlen(reason));
    ignored = write(STDERR_FILENO, "\r\n", 2);
    (void)ignored;
    _exit(127);
}
}  // namespace

HostedProgram startHosted(const HostedStart& start) {
    if (start.argv.empty()) throw std::runtime_error("no program to host");
    Fd master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!master) failed("posix_openpt");
    // The slave cannot be opened until it is unlocked, and the child opens it by name.
    if (grantpt(master.get()) != 0 || unlockpt(master.get()) != 0) failed("grantpt");
    char slaveName[128];
    if (ptsname_r(master.get(), slaveName, sizeof slaveName) != 0) failed("ptsname");
    // Sized before the fork, so the program's first look at its terminal finds the right size.
    resizePty(master.get(), start.rows, start.cols);

    // Everything the child needs is made before the fork.
    std::vector<std::string> words = start.argv;
    std::vector<char*> argv;
    // These pointers lead into `words`, which must stay unchanged until the fork.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; entry++) {
        std::string_view variable = *entry;
        bool replaced = false;
        // The '=' check keeps a name from matching a longer one: TERM replaces TERM=x but leaves
        // TERMINFO=y.
        for (const auto& [name, value] : start.env)
            replaced = replaced || (variable.substr(0, name.size()) == name && variable.size() > name.size() &&
                                    variable[name.size()] == '=');
        if (!replaced) variables.emplace_back(variable);
    }
    for (const auto& [name, value] : start.env) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Taken only once `variables` is complete, since a growing vector moves its strings and would
    // leave earlier pointers dangling.
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid < 0) failed("fork");
    if (pid == 0) runChild(slaveName, argv.data(), envp.data());
    fcntl(master.get(), F_SETFL, fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    return {pid, std::move(master)};
}

bool canRun(const std::string& name) {
    if (name.empty()) return false;
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        size_t colon = folders.find(':');
        std::string folder(folders.substr(0, colon));
        // An empty entry means the current folder: "/bin::/usr/bin" tries /bin, then ".", then
        // /usr/bin.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        // The last entry has no colon after it, so the search ends here.
        if (colon == std::string_view::npos) return false;
        folders.remove_prefix(colon + 1);
    }
}

void resizePty(int master, int rows, int cols) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master, TIOCSWINSZ, &size);
}

int exitCodeOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    // A program killed by SIGKILL (9) gives 137.
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return 1;
}

}  // namespace host
