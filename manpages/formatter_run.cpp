#include "manpages/formatter_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace manpages {

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
};

bool openPipe(Pipe& p) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    p = {ends[0], ends[1]};
    return true;
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Reads both pipes to their ends.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                open--;
            }
        }
    }
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line;
}

}  // namespace

ProcessOutput runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::filesystem::path& folder) {
    ProcessOutput result;
    Pipe out, err;
    if (argv.empty() || !openPipe(out)) return result;
    if (!openPipe(err)) {
        closeFd(out.read), closeFd(out.write);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment.empty() ? environ : env.data());
    posix_spawn_file_actions_destroy(&actions);
    closeFd(out.write), closeFd(err.write);
    if (spawned == 0) {
        result.started = true;
        drain(out.read, err.read, result.out, result.err);
    } else {
        result.err = std::string("cannot run ") + argv[0] + ": " + std::strerror(spawned);
    }
    closeFd(out.read), closeFd(err.read);
    if (spawned != 0) return result;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

Rendering renderPage(const std::filesystem::path& file, const std::filesystem::path& root, int width) {
    const std::string columns = std::to_string(width);
    const char* path = std::getenv("PATH");
    const std::vector<std::string> environment = {
        std::string("PATH=") + (path && *path ? path : "/usr/local/bin:/usr/bin:/bin"),
        "LC_ALL=C.UTF-8",
        "MANWIDTH=" + columns,
        "COLUMNS=" + columns,
        // man-db gives groff a line length a little short of MANWIDTH; the
        // window's whole width is wanted.
        "MANROFFOPT=-rLL=" + columns + "n -rLT=" + columns + "n",
        "MANPAGER=cat",
        "PAGER=cat",
        "GROFF_NO_SGR=1",
    };
    const ProcessOutput run = runCommand({"man", "--nh", "--nj", "--local-file", file.string()}, environment, root);
    Rendering rendering;
    if (!run.started) {
        rendering.problem = run.err;
    } else if (run.signal != 0) {
        rendering.problem = std::string("the formatter was killed by ") + strsignal(run.signal);
    } else if (run.exitStatus != 0) {
        rendering.problem = "the formatter failed with status " + std::to_string(run.exitStatus);
        if (!run.err.empty()) rendering.problem += ": " + firstLine(run.err);
    } else if (run.out.find_first_not_of(" \n") == std::string::npos) {
        rendering.problem = "the formatter wrote no text";
        if (!run.err.empty()) rendering.problem += ": " + firstLine(run.err);
    } else {
        rendering.ok = true;
        rendering.text = run.out;
    }
    return rendering;
}

}  // namespace manpages
