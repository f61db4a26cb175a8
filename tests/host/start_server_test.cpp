// The session's socket from the outside: who may connect, what is refused,
// callers that wait, go away or come at once, the built dizerod as a caller,
// and the folder the socket lives in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "session_pc.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

// The expected messages below spell this number out as 65534, so a change here has to be made
// there too.
const uid_t NOBODY = 65534;

// The path and its terminating zero must fit in sun_path, which is a small fixed array.
sockaddr_un socketAddress(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    return address;
}

// The connection is complete once it sits in the listener's queue, before the session accepts it,
// so a test can connect and then serve on the same thread. The caller owns the descriptor
// returned, also after a failed connect.
int connectTo(const std::string& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = socketAddress(path);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    return fd;
}

// A socket file that nothing listens on any more, as a killed session
// leaves it.
void leaveDeadSocket(const fs::path& path) {
    // bind creates the file, and closing the descriptor does not remove it. With no listener
    // behind it, a later connect fails with "Connection refused".
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = socketAddress(path.string());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    ::close(fd);
}

// Bytes sent as they are; the answer read to the end of the stream.
struct RawCaller {
    // Set after the last write to answer, so a test that has seen it true can read answer without
    // a lock.
    std::atomic<bool> done{false};
    std::vector<uint8_t> answer;
    // Declared last: members are built in this order, and the thread uses done and answer as soon
    // as it starts.
    std::thread thread;
    RawCaller(const std::string& path, std::vector<uint8_t> bytes)
        : thread([this, path, bytes] {
              int fd = connectTo(path);
              // The session may refuse and close before it has taken all the bytes, so a short or
              // failed send is no error here. MSG_NOSIGNAL keeps such a send from ending the test
              // process with SIGPIPE.
              [[maybe_unused]] ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
              uint8_t buffer[4096];
              for (ssize_t got; (got = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                  answer.insert(answer.end(), buffer, buffer + got);
              ::close(fd);
              done = true;
          }) {}
    // Waits for the end of the stream, so the session must have closed the connection, or be
    // served until it does, before this runs.
    ~RawCaller() { thread.join(); }
    // Call it only once done is true. The four length bytes are skipped, as parseAnswer takes the
    // payload alone.
    std::string refusal() const {
        if (answer.size() < 4) return "(no answer)";
        auto parsed = host::parseAnswer(std::span<const uint8_t>(answer).subspan(4));
        auto* refused = std::get_if<host::Refusal>(&parsed);
        return refused ? refused->message : "(answered)";
    }
};

// The length is a separate argument so that a header can disagree with what follows. It is written
// low byte first: 5000 is 0x1388 and goes out as 88 13 00 00.
std::vector<uint8_t> frame(std::vector<uint8_t> payload, uint32_t length) {
    payload.insert(payload.begin(),
                   {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)});
    return payload;
}
std::vector<uint8_t> frame(std::vector<uint8_t> payload) { return frame(payload, uint32_t(payload.size())); }

// The built dizerod run as a process with DIZEROD_SESSION set, its standard
// output and error going to files.
struct DizerodProcess {
    pid_t pid = 0;
    // -1 means the process has not been reaped yet; a status filled in by waitpid replaces it.
    int status = -1;
    fs::path out, err;
    DizerodProcess(const fs::path& folder, const std::string& session, const std::vector<std::string>& args)
        : out(folder / "out.txt"), err(folder / "err.txt") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> words{std::string(DIZEROD_BINARY_DIR) + "/bin/dizerod"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // argv points into the strings of words, so words must stay as it is until posix_spawn has
        // returned.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables{"DIZEROD_SESSION=" + session};
        // A DIZEROD_SESSION inherited from the test's own environment is left out, so the child
        // finds just the one given here. 16 is the length of the name with its equals sign.
        for (char** e = environ; *e; e++)
            if (std::strncmp(*e, "DIZEROD_SESSION=", 16) != 0) variables.push_back(*e);
        std::vector<char*> envp;
        // The pointers are taken only after variables is complete, since a growing vector moves
        // its strings and would leave them dangling.
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // Never blocks: waitpid with WNOHANG gives 0 while the child runs. Once the child is reaped
    // the status is kept and waitpid is not called again, as the pid is then no longer ours.
    bool ended() {
        if (status == -1 && ::waitpid(pid, &status, WNOHANG) == 0) status = -1;
        return status != -1;
    }
    // Blocks until the child ends. A child that needs an answer from a session on this thread
    // would wait forever, so those tests serve until ended() first. A child ended by a signal
    // gives -1.
    int exitCode() {
        if (status == -1) ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST(StartServer, MalformedAndOversizedRequestsAreRefusedAndTheSessionGoesOn) {
    SessionPc session;
    // The header claiming 4294967295 bytes comes with no payload, so its refusal has to be made
    // from the length alone, without waiting for the rest.
    struct Case {
        std::vector<uint8_t> bytes;
        std::string refusal;
    } cases[] = {
        {frame(std::vector<uint8_t>(5000, 1)), "request of 5000 bytes, at most 4096"},
        {frame({}, 0xFFFFFFFF), "request of 4294967295 bytes, at most 4096"},
        {frame({}), "empty request"},
        {frame({2, 0, 0, 0}), "request version 2, this session speaks 1"},
        {frame({1, 0, 1, 0, 3, 0, '-', 0, 'R'}), "argument 1 holds a zero byte"},
        {frame({1, 0, 0, 0, 'x'}), "1 bytes after the last argument"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        RawCaller caller(session.server->socketPath(), c.bytes);
        // The caller runs on a thread of its own while the session is served on this one, until
        // the caller has read its answer to the end.
        session.serveUntil([&] { return caller.done.load(); });
        EXPECT_EQ(caller.refusal(), c.refusal);
        EXPECT_EQ(session.server->pendingStarts(), 0u);
    }
    // A -R that ran would have put the BIOS and DOS vectors back, so the hooks still in place show
    // that none of the refused requests started anything.
    EXPECT_EQ(SessionPc::vectors(), "timerHook, keyboardHook, diskHook, intercept INT 28h");
    EXPECT_EQ(session.start({"-R"}).exitCode, 0);
}

TEST(StartServer, OutOfDescriptorsACallerIsTurnedAwayAndTheListenerGoesQuiet) {
    SessionPc session;
    // Connected before the limit drops, so that the caller already waits in the queue when the
    // session can open nothing more.
    int caller = connectTo(session.server->socketPath());
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    // dup takes the lowest free number, and the limit is then set to it. If that is 12, only 0 to
    // 11 are allowed and all are taken, so a new descriptor fails with EMFILE.
    int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit none = was;
    none.rlim_cur = rlim_t(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    session.server->service();
    // Put back before any check that could leave the test, since the limit holds for the whole
    // process.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
    uint8_t byte = 0;
    EXPECT_EQ(::recv(caller, &byte, 1, MSG_DONTWAIT), 0);  // closed by the session
    ::close(caller);
    // A caller still in the queue would keep the descriptor readable, and a loop polling it would
    // wake again and again.
    pollfd ready{session.server->pollFd(), POLLIN, 0};
    EXPECT_EQ(::poll(&ready, 1, 0), 0);
    EXPECT_EQ(session.start({"-R"}).exitCode, 0);
}

TEST(StartServer, ACallerOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a caller as another user";
    SessionPc session;
    fs::path folder = fs::path(session.server->socketPath()).parent_path();
    struct Case {
        const char* what;
        bool opened;  // folder and socket opened to everyone, so only the credentials stand in the way
        std::string refusal;
    } cases[] = {
        {"the folder keeps them out", false, "Permission denied"},
        {"the credentials keep them out", true,
         "the socket belongs to user 0, not to 65534; this session belongs to another user"},
    };
    // The order matters: the permissions opened for the second case are not closed again, so the
    // closed folder has to be tried first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.opened) {
            // 0711 lets other users pass through to a name they know without listing the folder.
            fs::permissions(session.root, fs::perms(0711));
            fs::permissions(folder, fs::perms::all);
            fs::permissions(session.server->socketPath(), fs::perms::all);
        }
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The child gives up root for good, so it has to be a separate process. It leaves through
        // _exit, which skips the destructors and exit handlers copied from the parent.
        pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            std::string message = "setuid failed";
            // The user changes last, because without root the process may no longer change its
            // groups.
            if (::setgroups(0, nullptr) == 0 && ::setgid(NOBODY) == 0 && ::setuid(NOBODY) == 0) {
                // askSession has a check of its own and stops there with the first half of the
                // expected message, so this call alone would not show what the session says.
                auto outcome = host::askSession(session.server->socketPath(), {{"-R"}, false});
                auto* refused = std::get_if<host::Refusal>(&outcome);
                message = refused ? refused->message : "answered";
                // Past the caller's own check, the session's.
                if (c.opened) {
                    // Sends the same request straight to the socket, which brings out the
                    // session's answer to a caller with other credentials.
                    RawCaller raw(session.server->socketPath(), host::encodeRequest({{"-R"}, false}));
                    while (!raw.done) ::poll(nullptr, 0, 5);
                    message += "; " + raw.refusal();
                }
            }
            [[maybe_unused]] ssize_t written = ::write(pipeEnds[1], message.data(), message.size());
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        // The parent has closed its writing end, so poll also returns when the child ends without
        // writing, and the loop cannot hang on it.
        pollfd answered{pipeEnds[0], POLLIN, 0};
        session.serveUntil([&] { return ::poll(&answered, 1, 0) > 0; });
        char buffer[256];
        ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        ::close(pipeEnds[0]);
        ::waitpid(child, nullptr, 0);
        // A failed read gives -1, which is turned into an empty string instead of a huge length.
        EXPECT_EQ(std::string(buffer, size_t(std::max<ssize_t>(got, 0))), c.refusal);
        EXPECT_EQ(session.server->pendingStarts(), 0u);
    }
    EXPECT_EQ(SessionPc::vectors(), "timerHook, keyboardHook, diskHook, intercept INT 28h");
}

TEST(StartServer, TheBuiltDizerodInASessionWritesTheStartsOutputAndExitCode) {
    SessionPc session;
    // Both steps run against one session and in this order: the first -R removes the program, so
    // the second finds nothing loaded and ends with 2.
    struct Step {
        std::vector<std::string> args;
        int exitCode;
        std::string output;
    } steps[] = {
        {{"-R"},
         0,
         "           Corvane Help System V4.2\n                           Use ? argument for usage\n\nProgram "
         "removed\n"},
        {{"-R"},
         2,
         "           Corvane Help System V4.2\n                           Use ? argument for usage\n\nCan not remove, "
         "Program not loaded!\n\x07"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.exitCode);
        DizerodProcess caller(session.root, session.server->socketPath(), step.args);
        // Polls ended() instead of waiting in exitCode(), because this thread has to serve the
        // request the child is waiting on.
        session.serveUntil([&] { return caller.ended(); });
        EXPECT_EQ(caller.exitCode(), step.exitCode);
        EXPECT_EQ(readHostFile(caller.out), step.output);
        EXPECT_EQ(readHostFile(caller.err), "");
    }
    EXPECT_FALSE(session.hotKeyPopsUp());
}

TEST(StartServer, AStaleSessionLeavesTheStartToTheCallerWithANote) {
    TempFolder folderTmp;
    fs::path folder = folderTmp.path();
    fs::path dead = folder / "dead";
    ASSERT_NO_FATAL_FAILURE(leaveDeadSocket(dead));
    // One path has no file at all, the other a socket file without a listener; connect fails
    // differently for each, and the note must carry that reason.
    struct Case {
        std::string session;
        std::string reason;
    } cases[] = {
        {(folder / "gone").string(), "No such file or directory"},
        {dead.string(), "Connection refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.session);
        DizerodProcess caller(folder, c.session, {"-R"});
        // No session needs serving here, so blocking is fine. The child's own fresh session has no
        // program loaded, which makes -R end with 2.
        EXPECT_EQ(caller.exitCode(), 2);
        EXPECT_NE(readHostFile(caller.out).find("Can not remove, Program not loaded!"), std::string::npos);
        EXPECT_EQ(readHostFile(caller.err),
                  "dizerod: DIZEROD_SESSION=" + c.session + ": " + c.reason + "; starting a session of its own\n");
    }
}

TEST(StartServer, ARequestDuringAPopUpWaitsUntilTheWindowCloses) {
    SessionPc session;
    // Held by pointer because a caller sends as soon as it is built, and that must not happen
    // before the window is open.
    std::unique_ptr<SessionPc::Caller> caller;
    bool waitedInWindow = false;
    // Only queues the key. The step runs later, inside runTopLevel, so code and down are captured
    // by value; references to them would dangle by then.
    auto key = [&](const char* name, bool down) {
        uint8_t code = uint8_t(scanCodeForName(name));
        session.pc.events.steps.push_back([code, down] { down ? pressKey(code) : releaseKey(code); });
    };
    key("lshift", true), key("F1", true), key("F1", false), key("lshift", false);
    session.pc.events.steps.push_back([] { queueTicks(1); });
    // Inside the window: the request is read but only queued.
    session.pc.events.steps.push_back([&] {
        caller = std::make_unique<SessionPc::Caller>(session.server->socketPath(), host::StartRequest{{"-R"}, true});
        // Bounded, so a request that never arrives fails the test instead of hanging it.
        for (int i = 0; i < 500 && session.server->pendingStarts() == 0; i++) session.turn(10, false);
        // True only if the request is queued, its caller has no answer yet and the window is still
        // on the screen. It is kept in a flag and checked after the loop has returned.
        waitedInWindow = session.server->pendingStarts() == 1 && !caller->done &&
                         SessionPc::screenText().find("Corvane help system") != std::string::npos;
    });
    key("Esc", true), key("Esc", false);
    // Taken before any queued key is played, so the comparison at the end covers both the pop-up
    // and the start that follows it.
    std::vector<uint8_t> before = SessionPc::screenState();
    runTopLevel(session.pc.events);
    EXPECT_TRUE(waitedInWindow);
    // The hooks are still there although the window has closed: the queued -R has not run yet and
    // does so only while the session is served below.
    EXPECT_EQ(SessionPc::vectors(), "timerHook, keyboardHook, diskHook, intercept INT 28h");
    session.serveUntil([&] { return caller->done.load(); });
    auto* answer = std::get_if<host::StartAnswer>(&caller->outcome);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->exitCode, 0);
    EXPECT_EQ(SessionPc::screenState(), before);
    EXPECT_EQ(SessionPc::vectors(), "BIOS INT 08h timer, BIOS INT 09h keyboard, BIOS INT 13h disk, DOS INT 28h");
}

TEST(StartServer, TwoCallersAtOnceAreRunOneAfterTheOther) {
    SessionPc session;
    SessionPc::Caller first(session.server->socketPath(), {{"-R"}, false});
    // The second caller is made only once the first is queued, which fixes who gets 0 and who gets
    // 2. The turns must leave the starts queued, or the count could not reach 2.
    for (int i = 0; i < 500 && session.server->pendingStarts() < 1; i++) session.turn(10, false);
    SessionPc::Caller second(session.server->socketPath(), {{"-R"}, false});
    for (int i = 0; i < 500 && session.server->pendingStarts() < 2; i++) session.turn(10, false);
    ASSERT_EQ(session.server->pendingStarts(), 2u);
    session.serveUntil([&] { return first.done && second.done; });
    auto exitCode = [](const SessionPc::Caller& c) {
        auto* answer = std::get_if<host::StartAnswer>(&c.outcome);
        // A refusal has no exit code and gives -1, which matches neither expected value.
        return answer ? answer->exitCode : -1;
    };
    EXPECT_EQ(exitCode(first), 0);
    EXPECT_EQ(exitCode(second), 2);
}

TEST(StartServer, ACallerGoneMidStartLeavesTheSessionRunningAndThePcConsistent) {
    SessionPc session;
    // 5 bytes are the four of the length and the first of the payload, so the request stays
    // incomplete. SIZE_MAX is cut down to the whole request. The half request comes first, as the
    // whole one removes the hooks it is checked against.
    struct Case {
        const char* what;
        size_t bytesSent;  // of the request for -R
        const char* vectorsAfter;
    } cases[] = {
        {"half a request: nothing runs", 5, "timerHook, keyboardHook, diskHook, intercept INT 28h"},
        {"a whole request: it runs, its answer is dropped", SIZE_MAX,
         "BIOS INT 08h timer, BIOS INT 09h keyboard, BIOS INT 13h disk, DOS INT 28h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> request = host::encodeRequest({{"-R"}, true});
        request.resize(std::min(request.size(), c.bytesSent));
        int fd = connectTo(session.server->socketPath());
        // Bytes sent before the close stay readable for the session, so the whole request still
        // arrives although its caller is gone.
        ASSERT_EQ(::send(fd, request.data(), request.size(), 0), ssize_t(request.size()));
        ::close(fd);
        // A fixed number of turns, since there is no caller left whose answer could be waited for.
        for (int i = 0; i < 20; i++) session.turn();
        EXPECT_EQ(session.server->pendingStarts(), 0u);
        EXPECT_EQ(SessionPc::vectors(), c.vectorsAfter);
    }
    // The start whose answer was dropped must have unwound completely; the load and the hot key
    // below then show that the session can still be used.
    EXPECT_EQ(dos().runDepth, 0);
    EXPECT_FALSE(session.hotKeyPopsUp());
    EXPECT_EQ(session.start({}).exitCode, 0);
    EXPECT_TRUE(session.hotKeyPopsUp());
}

TEST(StartServer, EachSessionHasASocketOfItsOwnRemovedWhenItEnds) {
    TempFolder folderTmp;
    fs::path folder = folderTmp.path();
    // This dead socket should go when a session starts. The notes file shares the start of its
    // name but is no socket, and must stay.
    fs::path stale = folder / "dizerod-1-0badc0de";
    ASSERT_NO_FATAL_FAILURE(leaveDeadSocket(stale));
    std::ofstream(folder / "dizerod-notes") << "not a socket";
    std::string firstPath, secondPath;
    {
        host::StartServer first(host::openPrivateFolder(folder.string(), false), ::geteuid());
        // symlink_status looks at the entry itself, so the check is about the name in the folder
        // and not about what it may lead to.
        EXPECT_FALSE(fs::exists(fs::symlink_status(stale)));
        EXPECT_TRUE(fs::exists(folder / "dizerod-notes"));
        // A live session's socket stays when another session starts.
        host::StartServer second(host::openPrivateFolder(folder.string(), false), ::geteuid());
        EXPECT_TRUE(fs::exists(fs::symlink_status(first.socketPath())));
        // Copied out because the servers, and with them their sockets, are gone at the end of this
        // block, where the names are checked once more.
        firstPath = first.socketPath(), secondPath = second.socketPath();
        EXPECT_NE(firstPath, secondPath);
        EXPECT_EQ(fs::path(firstPath).parent_path(), folder);
        struct stat status {};
        ASSERT_EQ(::lstat(firstPath.c_str(), &status), 0);
        EXPECT_TRUE(S_ISSOCK(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(firstPath)));
    EXPECT_FALSE(fs::exists(fs::symlink_status(secondPath)));
}

TEST(SocketFolder, OnlyAFolderOfTheUsersOwnThatNoOneElseCanEnterIsTaken) {
    TempFolder rootTmp;
    fs::path root = rootTmp.path();
    fs::create_directory(root / "open");
    fs::permissions(root / "open", fs::perms(0755));
    fs::create_directory(root / "private");
    fs::permissions(root / "private", fs::perms(0700));
    fs::create_directory_symlink(root / "private", root / "link");
    std::ofstream(root / "file") << "x";
    fs::create_directory(root / "theirs");
    fs::permissions(root / "theirs", fs::perms(0700));
    bool root_user = ::geteuid() == 0;
    // Only root can give a folder away. For other users "theirs" stays their own with mode 0700,
    // so the case below then expects it to be taken.
    if (root_user) {
        EXPECT_EQ(::chown((root / "theirs").c_str(), NOBODY, NOBODY), 0);
    }
    struct Case {
        std::string name;
        bool create;
        std::string error;  // empty: taken
    } cases[] = {
        {"private", false, ""},
        {"made", true, ""},
        {"missing", false, "No such file or directory"},
        {"open", false, "mode 0755 lets others in"},
        {"link", true, "is a link"},
        {"file", true, "is not a folder"},
        {"theirs", false, root_user ? "belongs to user 65534, not to 0" : ""},
    };
    mode_t mask = ::umask(0277);  // a umask that would leave the owner without write access
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = (root / c.name).string();
        try {
            host::SocketFolder folder = host::openPrivateFolder(path, c.create);
            // Reached only when the folder was taken, so a case that expects an error fails here.
            // A case that expects none but throws fails on the message below.
            EXPECT_EQ(c.error, "");
            EXPECT_EQ(folder.path, path);
            struct stat status {};
            ASSERT_EQ(::fstat(folder.fd.get(), &status), 0);
            // Under the umask 0277 a mkdir with 0700 gives 0500, so the full 0700 shows that the
            // mode does not depend on the umask.
            if (c.create) {
                EXPECT_EQ(status.st_mode & 0777, 0700u);
            }
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "socket folder " + path + ": " + c.error);
        }
    }
    ::umask(mask);
}

TEST(SocketFolder, TheRuntimeFolderWhenSetElseOneUnderTmp) {
    TempFolder runtimeTmp;
    fs::path runtime = runtimeTmp.path();
    const char* kept = std::getenv("XDG_RUNTIME_DIR");
    // Copied at once, because the setenv that follows may invalidate the pointer getenv returned.
    std::string keptValue = kept ? kept : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(host::sessionSocketFolder().path, runtime.string());
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(host::sessionSocketFolder().path, "/tmp/dizerod-" + std::to_string(::geteuid()));
    // If the variable was not set before, the unsetenv above has already restored that state.
    if (kept) ::setenv("XDG_RUNTIME_DIR", keptValue.c_str(), 1);
}

}  // namespace

namespace {

// One caller taken on a socket of the test's own: its request read whole,
// then `reply` sent as it stands, the connection held open until the test
// lets go.
struct FakeSession {
    // The order of the members counts: path is built from folder, and the thread, started last,
    // uses listener and quit.
    TempFolder folder;
    std::string path = (folder / "s").string();
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::atomic<bool> quit{false};
    std::thread thread;
    // With close false the connection stays open after the reply, so a caller has to recognise the
    // end of the answer by its length and not by the end of the stream.
    explicit FakeSession(std::vector<uint8_t> reply, bool close = false) {
        sockaddr_un address = socketAddress(path);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener, 4), 0);
        // reply and close are copied into the thread, which outlives the constructor's arguments.
        thread = std::thread([this, reply, close] {
            int fd = ::accept(listener, nullptr, nullptr);
            std::vector<uint8_t> in;
            uint8_t buffer[4096];
            // The length can be read only once four bytes are in, which the first half of the
            // condition ensures. A payload of 8 bytes is complete at 12.
            while (in.size() < 4 || in.size() < 4 + host::frameLength(std::span<const uint8_t, 4>(in.data(), 4))) {
                ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                in.insert(in.end(), buffer, buffer + got);
            }
            [[maybe_unused]] ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (!close)
                while (!quit) ::poll(nullptr, 0, 10);
            ::close(fd);
        });
    }
    ~FakeSession() {
        // Set before the join, or a thread holding its connection open would never end. The
        // listener is closed only after the join, so its number cannot be reused while the thread
        // may still need it.
        quit = true;
        ::shutdown(listener, SHUT_RDWR);
        thread.join();
        ::close(listener);
    }
};

std::vector<uint8_t> answerFrame(int exitCode, const std::string& output) {
    return host::encodeAnswer({exitCode, output});
}

}  // namespace

TEST(SessionClient, ASessionThatRefusesOrSendsNoAnswerIsSaidSoAndTheStartEndsThere) {
    struct Case {
        const char* what;
        std::vector<uint8_t> reply;
        bool close;
        std::string says;
    } cases[] = {
        {"refused", host::encodeRefusal("too many callers are waiting"), false, "too many callers are waiting"},
        {"closed without an answer", {}, true, "the session closed without an answer"},
        {"a malformed answer", frame({7}), false, "malformed answer from the session"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeSession session(c.reply, c.close);
        DizerodProcess caller(session.folder.path(), session.path, {"-R"});
        // Unlike a socket that cannot be reached, a session that was reached ends the matter: the
        // child exits with this code and must not fall back to a start of its own.
        EXPECT_EQ(caller.exitCode(), host::EXIT_SESSION_REFUSED);
        EXPECT_EQ(readHostFile(caller.out), "") << "a start of its own ran";
        EXPECT_EQ(readHostFile(caller.err), "dizerod: DIZEROD_SESSION=" + session.path + ": " + c.says + "\n");
    }
}

TEST(SessionClient, TheAnswerReachesTheTerminalAsPlainTextOnly) {
    // Line ends, tab and bell pass through. Other control bytes are shown with a caret and the
    // byte with 0x40 flipped: 0x1b becomes ^[, 0x08 ^H and 0x7f ^?. A lone 0x9b is not valid
    // UTF-8, and c2 9b encodes the control character U+009B, so both become U+FFFD. Valid UTF-8
    // stays as it is.
    struct Case {
        std::string sent, written;
    } cases[] = {
        {"Program removed\r\n\x07\tend\n", "Program removed\r\n\x07\tend\n"},
        {"\x1b]52;c;UkFX\x07 title", "^[]52;c;UkFX\x07 title"},
        {"\x1b[2J\x7f\x08", "^[[2J^?^H"},
        {"\x9b"
         "31m \xc2\x9b"
         "31m",
         "\uFFFD31m \uFFFD31m"},
        {"caf\xc3\xa9 \xe2\x94\x80", "caf\xc3\xa9 \xe2\x94\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        FakeSession session(answerFrame(3, c.sent));
        DizerodProcess caller(session.folder.path(), session.path, {"-R"});
        EXPECT_EQ(caller.exitCode(), 3);
        EXPECT_EQ(readHostFile(caller.out), c.written);
    }
}

TEST(SessionClient, TimeLimitsAndASocketNotOfTheCallersOwn) {
    using namespace std::chrono_literals;
    // Short limits keep the test quick; the 200 ms show up in the message as 0.2 s.
    host::AskLimits brief{200ms, 200ms};
    {
        SCOPED_TRACE("a session that never answers");
        // An empty reply with the connection held open: the caller gets neither bytes nor an end
        // of stream, so only its time limit can end the wait.
        FakeSession silent({});
        auto outcome = host::askSession(silent.path, {{"-R"}, false}, brief);
        auto* refused = std::get_if<host::Refusal>(&outcome);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(*refused, (host::Refusal{"the session did not answer within 0.2 s", false}));
    }
    {
        SCOPED_TRACE("a socket in a folder others can enter");
        // This fake would answer "ran", so a caller that skipped the folder check would get an
        // answer here and no refusal.
        FakeSession open(answerFrame(0, "ran"));
        fs::permissions(open.folder.path(), fs::perms(0755));
        auto outcome = host::askSession(open.path, {{"-R"}, false}, brief);
        auto* refused = std::get_if<host::Refusal>(&outcome);
        ASSERT_NE(refused, nullptr);
        EXPECT_EQ(*refused, (host::Refusal{
                                "socket folder " + open.folder.path().string() + ": mode 0755 lets others in", false}));
        // With the mode back at 0700 the next call passes the folder check and connects.
        fs::permissions(open.folder.path(), fs::perms(0700));
        host::askSession(open.path, {{"-R"}, false}, brief);  // lets the fake's accept return
    }
}

TEST(StartServer, CallersThatNeverSendKeepNoStartOut) {
    SessionPc session;
    std::vector<int> silent;
    // More silent callers than CALLERS_MAX. The turn after each connect lets the session take it
    // out of the queue; a full queue would block the next connect, and with it the thread that
    // serves.
    for (size_t i = 0; i < host::CALLERS_MAX + 8; i++) {
        silent.push_back(connectTo(session.server->socketPath()));
        session.turn(0);
    }
    DizerodProcess caller(session.root, session.server->socketPath(), {"-R"});
    session.serveUntil([&] { return caller.ended(); });
    // The start has to get through while silent callers are still connected, as the test keeps all
    // its descriptors open until the end.
    EXPECT_EQ(caller.exitCode(), 0) << readHostFile(caller.out) << readHostFile(caller.err);
    EXPECT_NE(readHostFile(caller.out).find("Program removed"), std::string::npos) << readHostFile(caller.out);
    // The last of them too is turned away once its time to send is over.
    session.serveUntil([&] {
        // Readable means that the refusal or the end of the stream has arrived for the newest of
        // the silent callers.
        pollfd closed{silent.back(), POLLIN, 0};
        return ::poll(&closed, 1, 0) > 0;
    });
    std::vector<uint8_t> answer(256);
    ssize_t got = ::recv(silent.back(), answer.data(), answer.size(), 0);
    // More than the four length bytes must have come, or there would be no payload to parse.
    ASSERT_GT(got, 4);
    answer.resize(size_t(got));
    auto parsed = host::parseAnswer(std::span<const uint8_t>(answer).subspan(4));
    EXPECT_EQ(std::get<host::Refusal>(parsed).message, "no request within 3000 ms");
    for (int fd : silent) ::close(fd);
}
