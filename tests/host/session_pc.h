// The session's PC in a test, with no terminal: booted on the bundled drive
// C:, dizerod resident from a first start of a copy of the built executable,
// and the session's socket listening in a private folder. The test's thread
// plays the session's poll loop; callers run on threads of their own.
#pragma once
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "host/starts/second_start.h"
#include "host/starts/session_client.h"
#include "host/starts/socket_folder.h"
#include "host/starts/start_server.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "startup/program_image.h"
#include "tests/support/booted_pc.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;
using namespace platform;

struct SessionPc {
    BootedPc pc;
    TempFolder tempFolder;
    fs::path root = tempFolder.path();
    fs::path exe = root / "dizerod";
    std::unique_ptr<host::StartServer> server;

    SessionPc() {
        mapDrive('C', std::string(DIZEROD_BINARY_DIR) + "/share/dizerod/drive_c");
        startup::registerDizerod();
        fs::copy_file(fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod", exe);
        RunResult first = runProgram("dizerod", {}, exe.string());
        EXPECT_TRUE(first.resident) << first.output;
        // Below the start's report, a prompt with the cursor on a word of the
        // bundled help file.
        const std::string prompt = "C:\\> puts";
        for (size_t i = 0; i < prompt.size(); i++)
            pokeByte(currentVideoSegment(), uint16_t(20 * 160 + i * 2), uint8_t(prompt[i]));
        biosSetCursor(20, 5);
        server =
            std::make_unique<host::StartServer>(host::openPrivateFolder((root / "run").string(), true), ::geteuid());
    }
    ~SessionPc() { server.reset(); }

    // One turn of the session's loop: waits up to `ms` for the socket,
    // services it and, when `runStarts`, runs what waits.
    void turn(int ms = 10, bool runStarts = true) {
        pollfd ready{server->pollFd(), POLLIN, 0};
        if (::poll(&ready, 1, ms) > 0) server->service();
        if (runStarts && server->pendingStarts())
            server->runPendingStarts(
                [this](const host::StartRequest& r) { return host::runSecondStart(r, exe.string()); });
    }
    // Turns the loop until `done`, for ten seconds at most.
    void serveUntil(const std::function<bool()>& done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) turn();
        ASSERT_TRUE(done()) << "no answer within ten seconds";
    }

    // A caller on a thread of its own, as `dizerod` in the hosted shell.
    struct Caller {
        std::atomic<bool> done{false};
        std::variant<host::StartAnswer, host::Refusal> outcome;
        std::thread thread;
        Caller(const std::string& path, host::StartRequest request)
            : thread([this, path, request] {
                  outcome = host::askSession(path, request);
                  done = true;
              }) {}
        void join() {
            if (thread.joinable()) thread.join();
        }
        ~Caller() { join(); }
    };

    std::variant<host::StartAnswer, host::Refusal> ask(const std::vector<std::string>& args, bool terminal = true) {
        Caller caller(server->socketPath(), {args, terminal});
        serveUntil([&] { return caller.done.load(); });
        caller.join();
        return caller.outcome;
    }
    host::StartAnswer start(const std::vector<std::string>& args, bool terminal = true) {
        auto outcome = ask(args, terminal);
        if (auto* refusal = std::get_if<host::Refusal>(&outcome)) ADD_FAILURE() << "refused: " << refusal->message;
        auto* answer = std::get_if<host::StartAnswer>(&outcome);
        return answer ? *answer : host::StartAnswer{-1, ""};
    }

    // Shift+F1 and a tick, as the session delivers them; true when the
    // window showed (it is closed with Esc). A keystroke that no hook took
    // is taken out of the BIOS buffer, as the session settles every key.
    bool hotKeyPopsUp() {
        bool shown = false;
        auto key = [this](const char* name, bool down) {
            uint8_t code = uint8_t(scanCodeForName(name));
            pc.events.steps.push_back([code, down] { down ? pressKey(code) : releaseKey(code); });
        };
        key("lshift", true), key("F1", true), key("F1", false), key("lshift", false);
        pc.events.steps.push_back([] { queueTicks(1); });
        pc.events.steps.push_back([&] { shown = screenText().find("Corvane help system") != std::string::npos; });
        key("Esc", true), key("Esc", false);
        runTopLevel(pc.events);
        pokeWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD, peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL));
        return shown;
    }

    static std::string screenText() {
        std::string text;
        for (const std::string& row : screenRows()) text += row + "\n";
        return text;
    }
    // The video buffer's page 0 and the cursor, to tell whether a start drew.
    static std::vector<uint8_t> screenState() {
        std::vector<uint8_t> state(SCREEN_ROWS * 160);
        copyFromMemory(state.data(), currentVideoSegment(), 0, uint32_t(state.size()));
        CursorState cursor = biosReadCursor();
        state.insert(state.end(), {cursor.row, cursor.column, uint8_t(cursor.shape >> 8), uint8_t(cursor.shape)});
        return state;
    }
    // The handlers of INT 08h, 09h, 13h and 28h, as the PC's vector table
    // points at them.
    static std::string vectors() {
        std::string names;
        for (uint8_t number : {uint8_t(0x08), uint8_t(0x09), uint8_t(0x13), uint8_t(0x28)}) {
            const HandlerEntry* entry = handlerAt(readVector(number));
            names += (names.empty() ? "" : ", ") + (entry ? entry->name : std::string("?"));
        }
        return names;
    }
};
