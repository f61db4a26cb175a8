/*
 * Has patchExecutable store the running program's patch block in files on the booted PC's drive
 * C:, then checks the printed line and the bytes of the file. Expected files are put together from
 * the same filler with the new block in place of the old, so a change to a byte around the block
 * fails. The cases go from finding the block, through the fallback to DIZEROD.EXE, to the file
 * mode and to writes that fail.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/controls.h"
#include "platform/dos.h"
#include "startup/self_patch.h"
#include "tests/support/booted_pc.h"
#include "tests/support/startup_run.h"

using namespace platform;
using namespace startup;

namespace fs = std::filesystem;
using namespace std::string_view_literals;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that can't be opened reads as empty and so fails against any expected content.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
    // Opening for output truncates, so a short case fully replaces a longer file from the case
    // before.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Filler with stray signature characters but no signature.
Bytes filler(size_t size) {
    Bytes bytes;
    // The sv suffix keeps the zero byte and the C after it, where a plain literal would end at the
    // zero. The literal is split after \x7f because the E that follows is a hex digit and would be
    // taken into the escape.
    while (bytes.size() < size)
        bytes = bytes + text(
                            "Corvane\x7f"
                            "ELF.Dozov(c)t\0C"sv);
    bytes.resize(size);
    return bytes;
}

Bytes storedBlock() {
    return deliveredWith([](PatchBlock& b) { b.textColour = 0x1E; });
}
Bytes runningBlock(uint8_t textColour) {
    return deliveredWith([textColour](PatchBlock& b) {
        b.textColour = textColour;
        // Together with the text colour this sets the running block apart from the stored one,
        // even if a test passes 0x1E as the colour.
        b.hotKey.scanCode = 0x44;
    });
}

// An executable of our own making: the block some way after the search
// start, between other bytes.
Bytes executableWith(const Bytes& block) { return filler(PATCH_SEARCH_START + 0x150) + block + filler(0x300); }

std::string patchOutput(const std::string& path, const Bytes& block) {
    StartupRun run = runStartupCode([&path](int, char**) { patchExecutable(path); }, {}, "", block);
    // runStartupCode exits with 0 once the code has returned, so this also holds for the failing
    // cases: patchExecutable reports a failure in its output and does not end the program with a
    // code of its own.
    EXPECT_EQ(run.result.exitCode, 0);
    return run.result.output;
}

std::string patchingLine(const std::string& path, const char* outcome) {
    // The path appears just as it was passed in, and the outcome brings its own two leading
    // spaces.
    return "\r\n\r\n\r\n** Patching " + path + " **" + outcome;
}

}  // namespace

TEST(SelfPatch, ReplacesTheStoredBlockAndFindsItAgainNextTime) {
    BootedPc pc;
    fs::path exe = pc.driveC / "app.exe";
    Bytes original = executableWith(storedBlock());
    writeBytes(exe, original);

    EXPECT_EQ(patchOutput("C:\\APP.EXE", runningBlock(0x4F)), patchingLine("C:\\APP.EXE", "  patched OK"));
    EXPECT_EQ(readBytes(exe), executableWith(runningBlock(0x4F)));

    // The file now holds the block from the first patch, so this works only if that patch left the
    // signature intact. The path is a host path this time, not a DOS one.
    EXPECT_EQ(patchOutput(exe.string(), runningBlock(0x71)), patchingLine(exe.string(), "  patched OK"));
    EXPECT_EQ(readBytes(exe), executableWith(runningBlock(0x71)));
}

TEST(SelfPatch, FindsTheSignatureRightAfterAPartialMatch) {
    BootedPc pc;
    fs::path exe = pc.driveC / "app.exe";
    // Each text ends in the middle of a possible match: the second is the signature without its
    // last letter, and the third breaks off after Corv and starts again. The byte that ends a
    // partial match may itself begin the signature, so a search that drops it would miss the
    // block.
    for (const char* before : {"C", "CorvaneDozov(c)t", "CorvCo"}) {
        SCOPED_TRACE(before);
        Bytes head = filler(PATCH_SEARCH_START) + text(before);
        writeBytes(exe, head + storedBlock() + filler(16));
        EXPECT_EQ(patchOutput("C:\\APP.EXE", runningBlock(0x4F)), patchingLine("C:\\APP.EXE", "  patched OK"));
        EXPECT_EQ(readBytes(exe), head + runningBlock(0x4F) + filler(16));
    }
}

TEST(SelfPatch, AFileWithoutABlockAfterTheSearchStartIsLeftAlone) {
    Bytes stored = storedBlock();
    Bytes signature(stored.begin(), stored.begin() + PATCH_SIGNATURE_LENGTH);
    struct Case {
        // None of these may be written to, not even the one with a whole block, which starts at
        // offset 8 and so lies before the search start.
        const char* name;
        Bytes file;
    } cases[] = {
        {"no signature", filler(0x800)},
        {"block before the search start", Bytes(8, 0) + stored + filler(0x400)},
        {"shorter than the search start", filler(PATCH_SEARCH_START / 2)},
        {"signature cut by the end", filler(0x200) + Bytes(signature.begin(), signature.end() - 1)},
        {"empty", {}},
    };
    BootedPc pc;
    fs::path exe = pc.driveC / "app.exe";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(exe, c.file);
        // A file that opens but has no block gets this message; "Can not find EXE." belongs to a
        // program that is read-only or absent with no fallback at hand.
        EXPECT_EQ(patchOutput("C:\\APP.EXE", runningBlock(0x4F)),
                  patchingLine("C:\\APP.EXE", "  Unable to apply patch!"));
        EXPECT_EQ(readBytes(exe), c.file);
    }
}

TEST(SelfPatch, FallsBackToDizerodExeInTheCurrentDirectory) {
    struct Case {
        const char* name;
        std::string path;      // the program's own path
        bool readOnlyProgram;  // the program's file exists, read-only
        const char* fallback;  // host name of DIZEROD.EXE in the current directory, or none
        const char* outcome;
    } cases[] = {
        {"read-only, no fallback", "C:\\BIN\\APP.EXE", true, nullptr, "  Can not find EXE."},
        {"read-only, fallback", "C:\\BIN\\APP.EXE", true, "dizerod.exe", "  patched OK"},
        {"read-only, fallback in upper case", "C:\\BIN\\APP.EXE", true, "DIZEROD.EXE", "  patched OK"},
        {"missing, fallback", "C:\\BIN\\GONE.EXE", false, "DiZeRoD.eXe", "  patched OK"},
        {"empty path, fallback", "", false, "dizerod.exe", "  patched OK"},
        {"empty path, no fallback", "", false, nullptr, "  Can not find EXE."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new PC for each case, so that a fallback file from an earlier case can't be found by a
        // later one.
        BootedPc pc;
        fs::create_directories(pc.driveC / "bin");
        fs::create_directories(pc.driveC / "work");
        // The fallback is looked up in the current directory, which is kept apart from the
        // program's own C:\BIN.
        ASSERT_TRUE(setCurrentDirectory("C:\\WORK"));
        fs::path program = pc.driveC / "bin" / "app.exe";
        Bytes original = executableWith(storedBlock());
        if (c.readOnlyProgram) {
            writeBytes(program, original);
            fs::permissions(program, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        // Without a fallback the name none only fills the path; no such file is written.
        fs::path fallback = pc.driveC / "work" / (c.fallback ? c.fallback : "none");
        if (c.fallback) writeBytes(fallback, original);

        // The line names the program's own path even when the fallback is the file that was
        // patched.
        EXPECT_EQ(patchOutput(c.path, runningBlock(0x4F)), patchingLine(c.path, c.outcome));
        if (c.readOnlyProgram) {
            EXPECT_EQ(readBytes(program), original);
        }
        if (c.fallback) {
            EXPECT_EQ(readBytes(fallback), executableWith(runningBlock(0x4F)));
        }
    }
}

TEST(SelfPatch, KeepsTheModeOfAnExecutableAndWritesItWhole) {
    BootedPc pc;
    fs::path exe = pc.driveC / "app";
    writeBytes(exe, executableWith(storedBlock()));
    // An uncommon mode, so that a copy created with default permissions would show.
    ASSERT_EQ(chmod(exe.c_str(), 0751), 0);
    EXPECT_EQ(patchOutput(exe.string(), runningBlock(0x4F)), patchingLine(exe.string(), "  patched OK"));
    struct stat st {};
    ASSERT_EQ(stat(exe.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permission and
    // special bits.
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    EXPECT_EQ(readBytes(exe), executableWith(runningBlock(0x4F)));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pc.driveC)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"app"}) << "a copy was left behind";
}

TEST(SelfPatch, AWriteOrACloseThatFailsIsNotReportedAsPatched) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& exe)> atTheWrite;  // done when the block's write reaches the disk
        // False where the case itself takes the file away, so there are no bytes left to compare.
        bool fileKept;
    } cases[] = {
        {"drive not ready", [](const fs::path&) { setDriveReady('C', false); }, true},
        // The copy written cannot replace a folder: the close fails.
        {"executable replaced by a folder",
         [](const fs::path& exe) {
             fs::remove(exe);
             // The folder gets a child because remove deletes an empty folder but fails on a
             // filled one.
             fs::create_directories(exe / "x");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BootedPc pc;
        fs::path exe = pc.driveC / "app";
        Bytes original = executableWith(storedBlock());
        writeBytes(exe, original);
        ASSERT_EQ(chmod(exe.c_str(), 0755), 0);
        auto patch = [&c, &exe](int, char**) {
            // The old handler is fetched before the new one is set, as the hook must pass each
            // call on to it. Interrupt 0x13 is the BIOS disk service and AH 0x03 its write
            // function, so the drive works until the write arrives and the disturbance comes just
            // before the write is carried out.
            FarPtr bios = dosGetVector(0x13);
            dosSetVector(0x13, registerCodeHandler(0x0010, "disk hook", [&c, &exe, bios](Regs& regs) {
                             if (regs.ah() == 0x03) c.atTheWrite(exe);
                             callAsInterrupt(bios, regs);
                         }));
            patchExecutable("C:\\APP");
        };
        StartupRun run = runStartupCode(patch, {}, "", runningBlock(0x4F));
        EXPECT_EQ(run.result.output, patchingLine("C:\\APP", "  Failed to write patch block"));
        if (c.fileKept) {
            EXPECT_EQ(readBytes(exe), original);
        }
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(pc.driveC)) names.push_back(entry.path().filename());
        // Holds for both cases, since the folder that takes the file's place is also called app.
        EXPECT_EQ(names, std::vector<std::string>{"app"}) << "a copy was left behind";
    }
}
