/*
 * Starts a program with its output going into two pipes, gathers both until they close, then reaps
 * it and turns its wait status into an exit code. The parent gives up its write ends before
 * reading, because a pipe reports its end when the last writer is gone. A pidfd serves for
 * processes that are not children of this one, where waitpid would fail.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace {
// Both ends of a pipe, closed when they go out of scope.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        closeEnd(0);
        closeEnd(1);
    }
    // The end becomes -1, so a second call does nothing and the destructor skips what was closed
    // early.
    void closeEnd(int which) {
        if (ends[which] >= 0) close(ends[which]);
        ends[which] = -1;
    }
};

// Reads both pipes to their ends; reading one only could leave the program
// blocked on a full other one.
void drain(Pipe& out, Pipe& err, ProcessResult& result) {
    struct Source {
        Pipe& pipe;
        std::string& text;
    } sources[] = {{out, result.out}, {err, result.err}};
    while (out.ends[0] >= 0 || err.ends[0] >= 0) {
        pollfd fds[2];
        // A closed end is -1 here; poll ignores it and sets revents to 0, so the loop goes on with
        // the other pipe.
        for (int i = 0; i < 2; i++) fds[i] = {sources[i].pipe.ends[0], POLLIN, 0};
        if (poll(fds, 2, -1) < 0) throw std::runtime_error("poll failed");
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            // A hang-up without data also arrives here: read gives 0 and the end is closed, which
            // is what lets the outer loop finish.
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) sources[i].text.append(buffer, size_t(n));
            else sources[i].pipe.closeEnd(0);
        }
    }
}
}  // namespace

ProcessResult runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& workingFolder) {
    Pipe out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lack close-on-exec, so they outlive the exec while the pipe's own
    // descriptors do not.
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());

    std::vector<std::string> words{program.string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("cannot start " + program.string());
    // With a write end still open here, drain would wait for ever.
    out.closeEnd(1);
    err.closeEnd(1);

    ProcessResult result;
    drain(out, err, result);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// glibc 2.36 declares pidfd_open without C linkage in C++.
int openProcessFd(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }

bool waitProcessGone(pid_t pid, std::chrono::milliseconds limit) {
    int fd = openProcessFd(pid);
    // ESRCH means the process has already gone; after another error nothing is known, so the
    // answer is false.
    if (fd < 0) return errno == ESRCH;
    pollfd p{fd, POLLIN, 0};
    bool ended = poll(&p, 1, int(limit.count())) > 0;
    close(fd);
    return ended;
}
