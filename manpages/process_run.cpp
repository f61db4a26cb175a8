/*
 * Starts every command before reading anything, then collects output and reaps. `runPipeline`
 * checks the arguments, puts the input into a file, and links neighbouring commands with a `Pipe`
 * whose ends are handed to `spawn`. Only after the parent has closed its own write ends does
 * `drain` read standard output and the shared error pipe to their ends, and the waits come last,
 * so no child can block on a full pipe. A failed start breaks off the launching, but the commands
 * already running are still drained and waited for.
 */
#include "manpages/process_run.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace manpages {

namespace {

// Resets the descriptor to -1, so a second call on it does nothing; `runPipeline` and the `Pipe`
// destructor rely on that.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int ends[2];
        // Close-on-exec keeps the other pipe ends out of each child. A write end inherited by a
        // stray command would hold back end of file from the reader. The copies `dup2` makes on 0,
        // 1 and 2 lose the flag and survive.
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0], write = ends[1];
        return true;
    }
    ~Pipe() { closeFd(read), closeFd(write); }
};

// The input as a file of its own at offset 0, so that the first command
// reads it at its pace and nothing here waits on it; /dev/null when empty.
int inputFile(std::string_view input) {
    if (input.empty()) return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int fd = ::memfd_create("page", MFD_CLOEXEC);
    if (fd < 0) return -1;
    size_t written = 0;
    while (written < input.size()) {
        // A write may take only part of the input, so the loop goes on from what was written.
        const ssize_t n = ::write(fd, input.data() + written, input.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += size_t(n);
    }
    ::lseek(fd, 0, SEEK_SET);
    // The child's copy of the descriptor shares this offset; without the rewind the first command
    // would start at the end and read nothing.
    return fd;
}

// Reads both pipes to their ends.
void drain(int outFd, int errFd, std::string& out, std::string& err) {
    // Both pipes are polled together: reading one to its end first could deadlock with a child
    // blocked on the other.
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
            // A hang-up without data also sets `revents`, and the read then returns 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, size_t(n));
            } else if (n == 0 || errno != EINTR) {
                // `poll` skips negative descriptors. The descriptor itself stays open for its
                // `Pipe` to close.
                fds[i].fd = -1;
                open--;
            }
        }
    }
}

pid_t spawn(const std::vector<std::string>& argv, char** environment, const std::filesystem::path& folder, int in,
            int out, int err, int& failure) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // `posix_spawnp` returns the error number instead of setting `errno`, hence the separate
    // `failure`.
    failure = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return failure == 0 ? pid : -1;
}

}  // namespace

ProcessOutput runPipeline(const std::vector<std::vector<std::string>>& commands,
                          const std::vector<std::string>& environment, const std::filesystem::path& folder,
                          std::string_view input) {
    ProcessOutput result;
    for (const auto& argv : commands) {
        if (argv.empty()) return result;
    }
    Pipe out, err;
    int in = inputFile(input);
    if (commands.empty() || in < 0 || !out.open() || !err.open()) {
        closeFd(in);
        result.err =
            std::string("cannot run ") + (commands.empty() ? "nothing" : commands[0][0]) + ": " + std::strerror(errno);
        return result;
    }
    std::vector<char*> env;
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    char** chosen = environment.empty() ? environ : env.data();
    std::vector<pid_t> pids;
    result.started = true;
    for (size_t i = 0; i < commands.size() && result.started; i++) {
        Pipe next;
        const bool last = i + 1 == commands.size();
        if (!last && !next.open()) {
            result.started = false;
            result.err = std::string("cannot run ") + commands[i][0] + ": " + std::strerror(errno);
            break;
        }
        int failure = 0;
        const pid_t pid = spawn(commands[i], chosen, folder, in, last ? out.write : next.write, err.write, failure);
        // The child has its own copy. Keeping this one would stop an earlier command from noticing
        // that its reader has gone.
        closeFd(in);
        if (pid < 0) {
            result.started = false;
            result.err = std::string("cannot run ") + commands[i][0] + ": " + std::strerror(failure);
            break;
        }
        pids.push_back(pid);
        in = next.read;
        // Ownership of the read end has passed to `in`, so the destructor of `next` closes just
        // the write end, which the child now holds alone.
        next.read = -1;
    }
    closeFd(in);
    // `drain` would never see end of file while the parent still held these.
    closeFd(out.write), closeFd(err.write);
    std::string errors;
    drain(out.read, err.read, result.out, errors);
    // After a failed start `err` keeps the reason, and what the running commands wrote there is
    // dropped.
    if (result.started) result.err = std::move(errors);
    // The last command that failed: one before it may only have lost its
    // reader.
    bool failed = false;
    for (const pid_t pid : pids) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // A success doesn't hide an earlier failure, but a later failure replaces it: exits 1, 0
        // give 1, and 1, 0, 2 give 2.
        if (exitStatus == 0 && failed) continue;
        result.exitStatus = exitStatus;
        result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        failed = exitStatus != 0;
    }
    return result;
}

ProcessOutput runCommand(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         const std::filesystem::path& folder) {
    return runPipeline({argv}, environment, folder);
}

}  // namespace manpages
