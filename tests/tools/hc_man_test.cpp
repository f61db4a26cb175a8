// dizerod-hc --man as users run it: the built binary on a manual folder of
// the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "tests/manpages/man_folder.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path HC = fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod-hc";

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One finished run; `status` is the exit code, or -1 when the shell did not exit normally.
struct HcRun {
    int status;
    std::string out;
    std::string err;
};

struct HcManTest : ::testing::Test {
    ManFolder man;
    TempFolder tempFolder;
    fs::path dir = tempFolder.path();

    void SetUp() override {
        man.page("printf.3", "printf, snprintf \\- formatted output conversion", "Writes output.");
        // The page only includes another one that does not exist, so it is found as a page file
        // but formats to nothing.
        man.page("broken.3", ".so man3/missing.3\n");
    }

    // dizerod-hc in `dir`, the arguments given as shell words, `$MAN` the
    // manual folder.
    HcRun hc(const std::string& arguments, const std::string& wrap = "") {
        // The arguments stay unquoted here so that the shell splits them and expands $MAN.
        std::string command = "'" + HC.string() + "' " + arguments;
        // The wrapper gets the whole command as one word in double quotes. Arguments passed with a
        // wrapper must therefore hold no double quotes of their own.
        if (!wrap.empty()) command = wrap + " \"" + command + "\" /dev/null";
        // The redirections belong to the outermost command. Under a wrapper they catch the
        // wrapper's output, while the program itself still writes to a terminal.
        command =
            "cd '" + dir.string() + "' && export MAN='" + man.root.string() + "' && " + command + " >out.txt 2>err.txt";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(dir / "out.txt"), readFile(dir / "err.txt")};
    }
};

TEST_F(HcManTest, BuildsAPairThatPassesTheCheckAndSaysWhatItSkipped) {
    HcRun built = hc("--man 3 --man-path \"$MAN\" -o LIBC.HLP");
    ASSERT_EQ(built.status, 0) << built.err;
    // Both page files count, but only printf.3 gives a topic; its two names, printf and snprintf,
    // make the 2 keys.
    EXPECT_EQ(built.out, "LIBC.HLP: 2 page files (0 aliases), 1 topic, 2 keys; skipped: 1 page failed to render\n");
    EXPECT_EQ(built.err, "") << "no progress bar off a terminal, failures named only with --verbose";

    HcRun checked = hc("--check LIBC.HLP");
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, "LIBC.HDX: 2 records, no faults\n");
    // The second name leads to the same topic, whose heading carries the first name.
    HcRun topic = hc("--topic snprintf LIBC.HLP");
    EXPECT_EQ(topic.out.substr(0, topic.out.find('\n')), "%%printf(3) - formatted output conversion");

    // The same options joined to their values by = must work too, and --verbose now names the page
    // that failed.
    HcRun verbose = hc("--man=3 --man-path=\"$MAN\" --verbose -j 2 -o LIBC.HLP");
    EXPECT_EQ(verbose.status, 0);
    EXPECT_EQ(verbose.err.rfind("dizerod-hc: broken(3): the formatter wrote no text", 0), 0u) << verbose.err;
}

TEST_F(HcManTest, NoPagesMeansNoFilesAndStatus1) {
    HcRun none = hc("--man 3 --man-path \"$MAN\" --man-pages absent -o NONE.HLP");
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "dizerod-hc: no manual page absent in these sections\n"
              "dizerod-hc: no manual pages found; nothing written\n");
    EXPECT_FALSE(fs::exists(dir / "NONE.HLP"));

    // Here a page is found but fails to format, which ends with another message than a name that
    // matches no page.
    HcRun failed = hc("--man 3 --man-path \"$MAN\" --man-pages broken -o NONE.HLP");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.rfind("dizerod-hc: broken(3): the formatter wrote no text", 0), 0u) << failed.err;
    EXPECT_NE(failed.err.find("\ndizerod-hc: no page gave a topic; nothing written\n"), std::string::npos)
        << failed.err;
}

// Plants shell syntax in a folder name and in a page's file name. If a shell ever interpreted
// either one, a HACKED file would appear.
TEST_F(HcManTest, NamesFromOutsideNeverReachAShell) {
    ManFolder odd;
    const std::string folder = "x'; touch HACKED; '$(touch HACKED2)";
    fs::create_directories(odd.root / folder / "man3");
    fs::copy_file(man.root / "man3/printf.3", odd.root / folder / "man3" / "$(touch HACKED3);a.3");
    // A link of a name a key can hold makes the page one to format.
    fs::create_symlink("$(touch HACKED3);a.3", odd.root / folder / "man3" / "alias.3");
    const std::string quoted = "'" + (odd.root / folder).string() + "'";
    std::string escaped;
    // Each single quote becomes '\'' (close, escaped quote, reopen), so this test's own shell
    // passes the folder name on unchanged.
    for (char c : quoted.substr(1, quoted.size() - 2)) escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
    HcRun built = hc("--man 3 --man-path '" + escaped + "' -o ODD.HLP");
    EXPECT_EQ(built.status, 0) << built.err;
    // Both the working folder and the odd folder are searched, since a command could have run in
    // either.
    for (const char* planted : {"HACKED", "HACKED2", "HACKED3"}) {
        EXPECT_FALSE(fs::exists(dir / planted)) << planted;
        EXPECT_FALSE(fs::exists(odd.root / folder / planted)) << planted;
    }
    HcRun topic = hc("--topic printf ODD.HLP");
    // The file name comes through literally as the topic's name, although the key looked up is
    // printf.
    EXPECT_EQ(topic.out.substr(0, topic.out.find('\n')), "%%$(touch HACKED3);a(3) - formatted output conversion");
}

TEST_F(HcManTest, ShowsAProgressBarOnATerminal) {
    // script runs the command on a pseudo-terminal, which is what makes the bar appear.
    HcRun built = hc("--man 3 --man-path $MAN -o LIBC.HLP", "script -qfec");
    EXPECT_EQ(built.status, 0) << built.out;
    EXPECT_NE(built.out.find("2/2 pages [########################]"), std::string::npos) << built.out;
    // The carriage return and erase-line sequence wipe the bar before the summary takes its place.
    EXPECT_NE(built.out.find("\r\033[KLIBC.HLP: 2 page files"), std::string::npos) << built.out;
}

}  // namespace
