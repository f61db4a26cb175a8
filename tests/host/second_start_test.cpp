// Second starts sent over the session's socket to the session's PC, where
// dizerod is resident: what each start reports, its exit code, what the hot
// key does after it, and that none of it is drawn on the hosted screen.
#include <gtest/gtest.h>

#include <fstream>

#include "helpsource/help_writer.h"
#include "host/starts/second_start.h"
#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "program/patch_block.h"
#include "session_pc.h"
#include "sim/demo_programs.h"
#include "startup/initial_data.h"

namespace {

// Compared whole with what SessionPc::vectors() returns, so the order counts: timer, keyboard,
// disk, INT 28h, the same as in BIOS_VECTORS.
const std::string RESIDENT_VECTORS = "timerHook, keyboardHook, diskHook, intercept INT 28h";
const std::string BIOS_VECTORS = "BIOS INT 08h timer, BIOS INT 09h keyboard, BIOS INT 13h disk, DOS INT 28h";

TEST(SecondStart, LifecycleInOneSession) {
    SessionPc session;
    ASSERT_EQ(SessionPc::vectors(), RESIDENT_VECTORS);
    ASSERT_TRUE(session.hotKeyPopsUp());
    // The steps share one session and their order matters, since each starts from the state the
    // last one left. The first -R removes the copy, so the second ends with 2; the empty start
    // then installs again, and that copy is still resident for the usage request and the last,
    // refused start.
    struct Step {
        std::vector<std::string> args;
        int exitCode;
        // Looked for as a part of the output. The first step's literal is split after \x07 because
        // the F and a of "Failed" are hex digits and would be read into the escape.
        std::string says;
        bool popsUp;
        const std::string& vectors;
    } steps[] = {
        {{},
         0,
         "* Installed *\r\n\r\n\x07"
         "Failed to install - already loaded",
         true,
         RESIDENT_VECTORS},
        {{"-R"}, 0, "Program removed", false, BIOS_VECTORS},
        {{"-r"}, 2, "Can not remove, Program not loaded!", false, BIOS_VECTORS},
        {{}, 0, "* Installed *", true, RESIDENT_VECTORS},
        {{"?"}, 4, "   usage:DIZEROD [-Tcolour[I]", true, RESIDENT_VECTORS},
        {{}, 0, "Failed to install - already loaded", true, RESIDENT_VECTORS},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("dizerod " + (step.args.empty() ? std::string() : step.args[0]) + " after: " + step.says);
        // Taken anew right before each start, so the comparison covers that start alone and not
        // the hot key tried at the end of the step before.
        std::vector<uint8_t> before = SessionPc::screenState();
        host::StartAnswer answer = session.start(step.args);
        EXPECT_EQ(answer.exitCode, step.exitCode);
        EXPECT_NE(answer.output.find(step.says), std::string::npos) << answer.output;
        // The search goes as far as "error" because "Failed to install - already loaded" is an
        // expected answer with the same beginning.
        EXPECT_EQ(answer.output.find("Failed to install - error"), std::string::npos) << answer.output;
        EXPECT_EQ(SessionPc::screenState(), before) << "the start drew on the hosted screen";
        EXPECT_EQ(SessionPc::vectors(), step.vectors);
        // Tried last, after the screen and the vectors have been compared, because pressing the
        // hot key itself acts on the PC.
        EXPECT_EQ(session.hotKeyPopsUp(), step.popsUp);
    }
    // Nothing of the starts is left behind: the resident copy and the
    // command interpreter's memory are all that is taken.
    EXPECT_EQ(dos().runDepth, 0);
    EXPECT_EQ(currentPsp(), COMMAND_PSP);
}

TEST(SecondStart, RemovalUnderAProgramHookedAboveIsRefusedAndTheHotKeyStays) {
    SessionPc session;
    registerProgram(sim::hookerProgram());
    // The hooker has to go resident after dizerod to lie above it; without that the removal below
    // would have no reason to be refused.
    ASSERT_TRUE(runProgram("hooker", {}).resident);
    host::StartAnswer refused = session.start({"-R"});
    EXPECT_EQ(refused.exitCode, 3);
    EXPECT_NE(refused.output.find("Can not remove, Another program loaded above"), std::string::npos) << refused.output;
    // Only the keyboard entry differs from RESIDENT_VECTORS: a refused removal gives back none of
    // the other three either.
    EXPECT_EQ(SessionPc::vectors(), "timerHook, hooker keyboard, diskHook, intercept INT 28h");
    EXPECT_TRUE(session.hotKeyPopsUp());
}

TEST(SecondStart, OptionsOfARefusedStartAreStoredInTheExecutableNotInTheResidentCopy) {
    SessionPc session;
    host::StartAnswer answer = session.start({"-sc"});
    EXPECT_EQ(answer.exitCode, 0);
    EXPECT_NE(answer.output.find("Screen type : COLOUR"), std::string::npos) << answer.output;
    EXPECT_NE(answer.output.find("patched OK"), std::string::npos) << answer.output;
    EXPECT_NE(answer.output.find("already loaded"), std::string::npos) << answer.output;
    std::vector<uint8_t> stored = startup::loadPatchBlock(executableReader(session.exe.string()));
    // Must stop the test when it fails, since the cast below would read past the end of a shorter
    // block.
    ASSERT_GE(stored.size(), sizeof(program::PatchBlock));
    EXPECT_EQ(uint16_t(reinterpret_cast<const program::PatchBlock*>(stored.data())->screenSegment),
              program::SCREEN_COLOUR);
    // A start after a removal installs with what was stored.
    EXPECT_EQ(session.start({"-R"}).exitCode, 0);
    // Started without arguments, so COLOUR can only come from the stored block.
    EXPECT_NE(session.start({}).output.find("Screen type : COLOUR"), std::string::npos);
}

TEST(SecondStart, ACallerWhoseOutputIsNoTerminalGetsPlainText) {
    SessionPc session;
    struct Case {
        bool terminal;
        std::string lineEnd;
    } cases[] = {{true, "\r\n"}, {false, "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terminal ? "terminal" : "pipe");
        // The first -R finds the resident copy and the second finds none, which gives both
        // messages in one round.
        host::StartAnswer answer = session.start({"-R"}, c.terminal);
        std::string removed = session.start({"-R"}, c.terminal).output;  // none loaded now
        EXPECT_EQ(answer.exitCode, 0);
        EXPECT_NE(answer.output.find("Use ? argument for usage" + c.lineEnd), std::string::npos) << answer.output;
        // Compares two truths: for the pipe, "no \r found" and !terminal are both true; for the
        // terminal both are false.
        EXPECT_EQ(answer.output.find('\r') == std::string::npos, !c.terminal) << answer.output;
        EXPECT_NE(removed.find("Program not loaded!" + c.lineEnd), std::string::npos) << removed;
        // Installs again, so that the next case has a copy to remove.
        EXPECT_EQ(session.start({}).exitCode, 0);
    }
}

}  // namespace

namespace {

// A help pair named as dizerod-hc names it from "-o my.hlp": my.hlp and my.hdx.
fs::path writeOwnHelp(const fs::path& folder) {
    helpsource::TopicSource topic;
    topic.keys.push_back({"PUTS", 0});
    topic.lines = {"%%PUTS", "Own help on puts, line 2"};
    helpsource::HelpFiles files = helpsource::buildHelpFiles({topic});
    // Each stream is a temporary, closed at the end of its statement, so both files are complete
    // on disk when the path is returned.
    std::ofstream(folder / "my.hlp", std::ios::binary) << files.help;
    std::ofstream(folder / "my.hdx", std::ios::binary) << files.hdx;
    return folder / "my.hlp";
}

TEST(SecondStart, AHelpFileOfTheUsersOwnServesTheNextInstall) {
    struct Case {
        const char* what;
        bool hostPath;  // else a relative name, taken on drive C:
    } cases[] = {{"a host path", true}, {"a relative name on the PC's current drive", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SessionPc session;
        fs::path help = writeOwnHelp(session.root);
        ASSERT_LE(help.string().size(), 60u);
        // Makes the session's folder drive C:, so that plain "my.hlp" leads to the file just
        // written there.
        if (!c.hostPath) mapDrive('C', session.root.string());
        std::string name = c.hostPath ? help.string() : "my.hlp";
        // The resident copy goes first, as otherwise the start below would be refused as already
        // loaded and not install.
        EXPECT_EQ(session.start({"-R"}).exitCode, 0);
        host::StartAnswer installed = session.start({"-f" + name});
        EXPECT_EQ(installed.exitCode, 0);
        // The name is reported as it was typed: the relative one stays "my.hlp", with no drive or
        // folder added.
        EXPECT_NE(installed.output.find("Data file   : " + name + "\r\n"), std::string::npos) << installed.output;
        EXPECT_NE(installed.output.find("* Installed *"), std::string::npos) << installed.output;
        std::string shown;
        auto key = [&](const char* keyName, bool down) {
            uint8_t code = uint8_t(scanCodeForName(keyName));
            // Only queues the key. The code and direction are captured by value because the step
            // runs later, inside runTopLevel, when this call's locals are gone.
            session.pc.events.steps.push_back([code, down] { down ? pressKey(code) : releaseKey(code); });
        };
        key("lshift", true), key("F1", true), key("F1", false), key("lshift", false);
        session.pc.events.steps.push_back([] { queueTicks(1); });
        // Reads the screen as a step of its own, between the hot key and Esc, while the window is
        // still up.
        session.pc.events.steps.push_back([&] { shown = SessionPc::screenText(); });
        key("Esc", true), key("Esc", false);
        runTopLevel(session.pc.events);
        EXPECT_NE(shown.find("Own help on puts, line 2"), std::string::npos) << shown;
    }
}

}  // namespace
