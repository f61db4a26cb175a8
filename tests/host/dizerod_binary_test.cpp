// The built dizerod executable, run as a process. Every start with options
// rewrites the executable, so those run on copies in a temporary folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"
#include "program/patch_block.h"
#include "startup/program_image.h"
#include "startup/self_patch.h"
#include "tests/support/booted_pc.h"
#include "tests/support/host_files.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

using namespace platform;
using namespace program;
using namespace startup;

namespace fs = std::filesystem;

namespace {

// Shared by the tests and the reference they compare with, so a start that would patch its
// executable has to run on a copy.
const fs::path BUILT = fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod";

size_t occurrences(const std::string& haystack, std::string_view needle) {
    size_t count = 0;
    // Moves on by one and not by the needle's length, so overlapping matches count as well.
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) count++;
    return count;
}

std::string plain(std::string text) {
    // The search begins at the front after each replacement, so even CR CR LF ends up as one line
    // feed. A carriage return without a line feed after it stays.
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
    return text;
}

// A copy of the built executable laid out as an install: bin/dizerod and
// share/dizerod/drive_c, in a temporary folder.
struct InstalledCopy {
    // Declared first, as the two paths below are built from it.
    TempFolder root;
    fs::path exe = root / "bin" / "dizerod";
    fs::path driveC = root / "share" / "dizerod" / "drive_c";
    // The directories have to exist before copy_file(), which creates none. Drive C stays empty
    // until a test puts a file there.
    InstalledCopy() {
        fs::create_directories(exe.parent_path());
        fs::create_directories(driveC);
        fs::copy_file(BUILT, exe);
    }
    ProcessResult start(const std::vector<std::string>& args) const { return runProcess(exe, args); }
    // What a start prints about patching; the outcome brings its own two leading spaces, as in "
    // patched OK".
    std::string patching(const fs::path& file, const char* outcome) const {
        return "\n\n\n** Patching " + file.string() + " **" + outcome;
    }
};

const std::vector<std::string> EXAMPLE = {"-twi", "-bb", "-wy", "-sa", "-hcal+f7", "-fd:\\data\\myfile.ext"};
// The report these options must lead to. The HDX path is derived from the data file by replacing
// its extension: myfile.ext gives myfile.HDX.
const char* const EXAMPLE_REPORT =
    "Screen type : AUTO\n"
    "Hotkey combo: Left Shift+Ctrl+Alt+F7\n"
    "Data file   : d:\\data\\myfile.ext\n"
    "HDX  file   : d:\\data\\myfile.HDX";

}  // namespace

TEST(DizerodBinary, HoldsTheSignatureOnceAFewBytesAfterTheSearchStart) {
    std::string file = readHostFile(BUILT);
    std::string_view signature = PATCH_SIGNATURE.text();
    // A second copy of the signature, even as a plain string constant, could make a search settle
    // on the wrong place.
    EXPECT_EQ(occurrences(file, signature), 1u);
    size_t at = file.find(signature);
    EXPECT_GE(at, size_t(PATCH_SEARCH_START));
    // The upper bound leaves 4096 bytes after the search start.
    EXPECT_LT(at, size_t(PATCH_SEARCH_START) + 0x1000);
}

TEST(DizerodBinary, PrintsPlainTextThroughAPipeWithTheProgramsExitCode) {
    // Only the exit codes are written down here. The expected text comes from running the same
    // program inside this process, and the executable has to print the same.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"-x123"}, 4},
        {{"-sx"}, 4},
        {{"-R"}, 2},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
        std::string expected;
        {
            // The inner scope ends this PC before the executable is started; only the text in
            // expected outlives it.
            BootedPc pc;
            registerDizerod();
            expected = plain(runProgram("dizerod", c.args).output);
        }
        ProcessResult result = runProcess(BUILT, c.args);
        EXPECT_EQ(result.out, expected);
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
    // plain() leaves single carriage returns alone, so one could stand in both outputs and still
    // compare equal; here none may be left.
    EXPECT_EQ(runProcess(BUILT, {"-x123"}).out.find('\r'), std::string::npos);
}

TEST(DizerodBinary, ACopyRewritesItselfAndStartsWithTheNewSettings) {
    InstalledCopy copy;
    // An uncommon mode, so that a rewrite falling back to default permissions shows in the stat()
    // below.
    ASSERT_EQ(chmod(copy.exe.c_str(), 0750), 0);
    auto size = fs::file_size(copy.exe);

    ProcessResult patch = copy.start(EXAMPLE);
    EXPECT_NE(patch.out.find(std::string(EXAMPLE_REPORT) + copy.patching(copy.exe, "  patched OK") +
                             "\n\n\n* Installed *\n\n"),
              std::string::npos)
        << patch.out;
    EXPECT_EQ(patch.exitCode, 0);
    // The settings overwrite a block of fixed size, so the file must neither grow nor shrink.
    EXPECT_EQ(fs::file_size(copy.exe), size);
    struct stat st {};
    ASSERT_EQ(stat(copy.exe.c_str(), &st), 0);
    // The mask keeps the permission bits together with set-user-ID, set-group-ID and sticky, and
    // drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0750u);

    // Without options the settings can only come from the executable itself, and nothing may be
    // patched.
    ProcessResult next = copy.start({});
    EXPECT_NE(next.out.find(std::string(EXAMPLE_REPORT) + "\n\n\n* Installed *"), std::string::npos) << next.out;
    EXPECT_EQ(next.out.find("Patching"), std::string::npos);

    // A second patch finds the block the first one wrote.
    ProcessResult again = copy.start({"-sm"});
    EXPECT_NE(again.out.find(copy.patching(copy.exe, "  patched OK")), std::string::npos) << again.out;
    EXPECT_EQ(fs::file_size(copy.exe), size);
    // The state after two patches. The start below must leave it untouched, and the comparison
    // with the built file uses it too.
    std::string file = readHostFile(copy.exe);
    EXPECT_EQ(occurrences(file, PATCH_SIGNATURE.text()), 1u);
    ProcessResult third = copy.start({});
    // MONO comes from -sm and the hotkey from the first patch, so a patch changes the settings it
    // is given and keeps the others.
    EXPECT_NE(third.out.find("Screen type : MONO\nHotkey combo: Left Shift+Ctrl+Alt+F7\n"), std::string::npos)
        << third.out;
    EXPECT_EQ(readHostFile(copy.exe), file) << "a start without options wrote the executable";

    // The rest of the file is the built executable's, byte for byte.
    std::string built = readHostFile(BUILT);
    size_t at = built.find(PATCH_SIGNATURE.text());
    // ASSERT, so that the positions taken from one file below are valid in the other as well.
    ASSERT_EQ(file.size(), built.size());
    EXPECT_EQ(file.substr(0, at), built.substr(0, at));
    // With both parts equal, every changed byte lies in the PATCH_BLOCK_SIZE bytes that begin at
    // the signature.
    EXPECT_EQ(file.substr(at + PATCH_BLOCK_SIZE), built.substr(at + PATCH_BLOCK_SIZE));
}

TEST(DizerodBinary, AStartThroughALinkPatchesTheRealFile) {
    InstalledCopy copy;
    fs::path link = copy.root / "dz";
    fs::create_symlink(copy.exe, link);
    ProcessResult patch = runProcess(link, {"-sc"});
    EXPECT_NE(patch.out.find(copy.patching(copy.exe, "  patched OK")), std::string::npos) << patch.out;
    // A rewrite that put a new file at the path it was started by would replace the link with a
    // regular file and leave the real one unpatched.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_NE(runProcess(copy.exe, {}).out.find("Screen type : COLOUR\n"), std::string::npos);
}

TEST(DizerodBinary, AReadOnlyCopyPatchesDizerodExeInTheCurrentDirectoryOrNothing) {
    InstalledCopy copy;
    // Without write permission the start cannot patch its own file, and the empty drive C gives it
    // nothing to fall back on.
    ASSERT_EQ(chmod(copy.exe.c_str(), 0555), 0);
    std::string original = readHostFile(copy.exe);

    ProcessResult refused = copy.start({"-sc"});
    EXPECT_NE(refused.out.find(copy.patching(copy.exe, "  Can not find EXE.")), std::string::npos) << refused.out;
    EXPECT_EQ(readHostFile(copy.exe), original);

    fs::path other = copy.driveC / "dizerod.exe";
    fs::copy_file(BUILT, other);
    // The same command now succeeds, as dizerod.exe in drive C takes the patch. The message still
    // names the file that was started, so only the file contents tell which one changed.
    ProcessResult fallback = copy.start({"-sc"});
    EXPECT_NE(fallback.out.find(copy.patching(copy.exe, "  patched OK")), std::string::npos) << fallback.out;
    EXPECT_EQ(readHostFile(copy.exe), original);
    EXPECT_NE(readHostFile(other), readHostFile(BUILT));
    EXPECT_NE(runProcess(other, {}).out.find("Screen type : COLOUR\n"), std::string::npos);
}

TEST(DizerodBinary, HelpAndVersionAsGnuToolsHaveThemBeforeTheCommandOnly) {
    std::string usage;
    {
        BootedPc pc;
        registerDizerod();
        usage = plain(runProgram("dizerod", {"?"}).output);
    }
    // On its own -sc is a patching start, but --help is expected to win over it, and this runs on
    // the built file itself.
    ProcessResult help = runProcess(BUILT, {"-sc", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // With position 0, rfind() tries only the very beginning, which makes this a starts-with
    // check.
    EXPECT_EQ(help.out.rfind("Usage: dizerod [OPTION]... [-- COMMAND [ARG]...]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(usage), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--version  show the version and exit\n"), std::string::npos) << help.out;
    // For missing text find() gives npos, the largest value, so a help text without the option
    // fails here as well.
    EXPECT_LT(help.out.find("--clipboard-write\n"), help.out.find(usage)) << "the session's options come first";

    // The session's option is no option of the program's: the start sees
    // only -R (none to remove), not a usage error.
    EXPECT_EQ(runProcess(BUILT, {"--clipboard-write", "-R"}).exitCode, 2);

    ProcessResult version = runProcess(BUILT, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "dizerod " DIZEROD_VERSION "\n");

    // After "--" the words are the hosted command's; without a terminal no
    // session starts, so the start alone runs.
    ProcessResult hosted = runProcess(BUILT, {"-R", "--", "vim", "--help"});
    // The code 2 is the one -R gives alone. Had --help been taken as the program's own option, it
    // would be 0.
    EXPECT_EQ(hosted.exitCode, 2) << hosted.out;
}
