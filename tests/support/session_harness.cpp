/*
 * Runs dizerod on a pty and plays the user's terminal at its other end. What dizerod writes goes
 * into the transcript and the terminal model, and the model's replies join the typed bytes in one
 * queue, which is sent as far as the pty takes it. The master side does not block; waiting is done
 * by poll with a time limit. Tests type, wait for a condition while output is read, and at the end
 * call waitExit, which reaps the process and collects its last output.
 */
#include "tests/support/session_harness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "tests/support/process.h"

namespace session_test {

namespace {
host::test::Replies repliesFor(const HarnessOptions& options) {
    // Silent wins when both options are set.
    if (options.silent) return host::test::Replies::None;
    return options.kitty ? host::test::Replies::Kitty : host::test::Replies::Xterm;
}

int millisecondsUntil(Clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
    // Not below 0, since a negative timeout makes poll wait without end.
    return int(std::max<long long>(0, left));
}
}  // namespace

SessionHarness::SessionHarness(HarnessOptions options)
    : options_(std::move(options)), terminal_(options_.rows, options_.cols, repliesFor(options_)) {
    // What the terminal held before: a line of the user's shell.
    terminal_.write(options_.setBefore);
    terminal_.write("user@host:~$ dizerod\r\n");
    start();
}

SessionHarness::~SessionHarness() {
    // After reaping, the pid may belong to another process, so it must not be killed then.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {master_, slave_, processFd_})
        if (fd >= 0) close(fd);
}

void SessionHarness::start() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) throw std::runtime_error("no pty");
    std::string slaveName = ptsname(master_);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options_.rows);
    size.ws_col = static_cast<unsigned short>(options_.cols);
    // Set before the fork, so dizerod finds the right size from its first look.
    ioctl(master_, TIOCSWINSZ, &size);
    // While the harness holds this side, the master sees no hang-up, neither before the child has
    // opened it nor after the child ends; waitExit closes it for that reason.
    slave_ = open(slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Taken before the fork, when dizerod cannot have changed anything yet.
    before_ = terminalSettings();

    std::vector<std::string> words{options_.exe.string()};
    words.insert(words.end(), options_.args.begin(), options_.args.end());
    words.push_back("--");
    words.insert(words.end(), options_.command.begin(), options_.command.end());
    std::vector<std::string> env = {"TERM=xterm-256color", "PS1=dz$ ", "INPUTRC=/dev/null", "HOME=/tmp",
                                    "PATH=/usr/local/bin:/usr/bin:/bin",
                                    // No manual pages: the session shows the bundled file.
                                    "LANG=C.UTF-8", "MANPATH=/nonexistent/dizerod-test-man"};
    for (const std::string& setting : options_.env) {
        // The '=' stays in the name, so that "PATH=/x" replaces the entry starting with "PATH="
        // and not one whose name merely begins with PATH.
        const std::string name = setting.substr(0, setting.find('=') + 1);
        auto same = std::find_if(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        if (same != env.end()) {
            *same = setting;
        } else {
            env.push_back(setting);
        }
    }
    // These pointers lead into the strings of words and env, which must not change from here until
    // the exec.
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        // A new session has no controlling terminal, which TIOCSCTTY needs in order to make the
        // pty one.
        setsid();
        int tty = open(slaveName.c_str(), O_RDWR);
        ioctl(tty, TIOCSCTTY, 0);
        dup2(tty, 0);
        dup2(tty, 1);
        dup2(tty, 2);
        close(tty);
        execve(argv[0], argv.data(), envp.data());
        // Reached when execve fails. _exit leaves out the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
    processFd_ = openProcessFd(pid_);
    // readAvailable reads until nothing is left, so on a blocking descriptor it would hang there.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void SessionHarness::type(std::string_view bytes) {
    unsent_ += bytes;
    // Replies that readAvailable adds to the queue meanwhile must go out too before this ends.
    while (!unsent_.empty()) {
        sendSome();
        if (unsent_.empty()) break;
        // The pty is full until dizerod reads: take what it draws meanwhile.
        pollfd p{master_, POLLIN | POLLOUT, 0};
        if (poll(&p, 1, int(PATIENCE.count())) <= 0) {
            ADD_FAILURE() << "dizerod took no input for " << PATIENCE.count() << " ms";
            // Dropped so that a later call does not send stale keys.
            unsent_.clear();
            return;
        }
        if (p.revents & POLLIN) readAvailable();
    }
}

bool SessionHarness::waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of 0.
    while (!done()) {
        if (Clock::now() >= end) return false;
        // Conditions on more than the screen (a file, a process) are looked
        // at again at least this often.
        pump(std::min(10ms, std::chrono::milliseconds(millisecondsUntil(end))));
    }
    return true;
}

bool SessionHarness::waitForText(std::string_view text, std::chrono::milliseconds limit) {
    return waitFor([&] { return screenText().find(text) != std::string::npos; }, limit);
}

termios SessionHarness::terminalSettings() const {
    // On a pty's master side, Linux reads the other side's settings.
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

void SessionHarness::resize(int rows, int cols) {
    terminal_.resize(rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &size);
}

int SessionHarness::waitExit(std::chrono::milliseconds limit) {
    auto end = Clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) != pid_) {
        if (Clock::now() >= end) return -1;
        // The pidfd wakes the poll when dizerod ends. Its output is read meanwhile, as it could
        // block on a full pty and not get to its exit.
        pollfd fds[2] = {{master_, POLLIN, 0}, {processFd_, POLLIN, 0}};
        poll(fds, 2, millisecondsUntil(end));
        if (fds[0].revents & POLLIN) readAvailable();
    }
    reaped_ = true;
    // Once no process holds the pty's other side, a read gives what was
    // written last and then fails: everything dizerod wrote has come.
    close(slave_);
    slave_ = -1;
    // The deadline counts here too: a process left behind by the session may still hold the pty.
    while (Clock::now() < end && readAvailable()) {
        pollfd p{master_, POLLIN, 0};
        poll(&p, 1, millisecondsUntil(end));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // SIGKILL, signal 9, gives 137, as a shell reports it.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

void SessionHarness::pump(std::chrono::milliseconds wait) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, int(wait.count())) > 0) readAvailable();
}

bool SessionHarness::readAvailable() {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            transcript_.append(buffer, size_t(n));
            terminal_.write(std::string_view(buffer, size_t(n)));
            // The replies are queued here and sent once the reading stops.
            unsent_ += terminal_.takeReplies();
            continue;
        }
        sendSome();
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && errno == EAGAIN;
    }
}

void SessionHarness::sendSome() {
    while (!unsent_.empty()) {
        ssize_t n = write(master_, unsent_.data(), unsent_.size());
        // The pty takes no more now; the rest stays queued in order for the next call.
        if (n <= 0) return;
        unsent_.erase(0, size_t(n));
    }
}

namespace kitty {
std::string key(int code, int mods, int event, char final) {
    std::string s = "\x1b[" + std::to_string(code);
    // Modifiers 1 and event 1 are the defaults and are left out: key(27, 1, 1) ends in "27u". An
    // event needs the modifiers before it even when they are 1, so key(27, 1, 3) ends in
    // "27;1:3u".
    if (mods > 1 || event > 1) s += ";" + std::to_string(mods);
    if (event > 1) s += ":" + std::to_string(event);
    return s + final;
}
std::string shiftF1(int shiftKey) {
    // The last release carries modifiers 1, since shift is no longer held by then.
    return key(shiftKey, 2, 1) + key(1, 2, 1, 'P') + key(1, 2, 3, 'P') + key(shiftKey, 1, 3);
}
std::string escape() { return key(ESCAPE, 1, 1) + key(ESCAPE, 1, 3); }
}  // namespace kitty

}  // namespace session_test
