// dizerod-hc as users run it: the built binary on files in a temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "helpformat/help_records.h"
#include "tests/support/host_files.h"
#include "tests/support/process.h"
#include "tests/support/temp_folder.h"

using namespace platform;
using namespace helpformat;

namespace {

namespace fs = std::filesystem;

const fs::path HC = fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod-hc";

// Each test gets a fresh folder, and relative names in the arguments are meant for files in it.
struct HcTest : ::testing::Test {
    TempFolder dir;

    // Runs dizerod-hc in `dir` with the arguments, given as words between
    // blanks.
    ProcessResult hc(const std::string& arguments) {
        // Splitting at whitespace means that no argument can be empty or hold a blank, and that an
        // empty string runs the program without arguments.
        std::vector<std::string> words;
        std::istringstream split(arguments);
        for (std::string word; split >> word;) words.push_back(word);
        return hc(words);
    }
    // Takes the words ready-made, for an argument such as a path that may hold blanks.
    ProcessResult hc(const std::vector<std::string>& arguments) { return runProcess(HC, arguments, dir.path()); }
};

// Holds the cases the tests below need: text before any topic, %% inside a line as a reference, %%
// at a line start as a heading, and two keys that differ only in case.
const char SOURCE[] =
    "Text before the first topic.\n"
    "%%SHORT three lines {rule=1}\n"
    "one\n"
    "see %%LONG\n"
    "%%LONG a topic longer than a window\n"
    "2\n3\n4\n5\n6\n7\n"
    "8: %%SHORT is only a reference\n"
    "9\n"
    "%%short  again, in other words\n"
    "x\n";

TEST_F(HcTest, CompilesChecksDumpsAndShowsTopics) {
    writeHostFile(dir / "help.txt", SOURCE);
    ProcessResult compiled = hc("help.txt -o Help.Hlp");
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    EXPECT_EQ(compiled.err, "");
    EXPECT_TRUE(fs::exists(dir / "Help.Hlp"));
    ASSERT_TRUE(fs::exists(dir / "Help.Hdx"));

    ProcessResult checked = hc("--check Help.Hlp");
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "Help.Hdx: 3 records, no faults\n");

    const std::string help = readHostFile(dir / "Help.Hlp");
    // A heading is %% right after a line end, so "see %%LONG" and "8: %%SHORT" are not matched.
    // The + 1 steps over the newline to the offset of the %% itself.
    auto heading = [&](const char* key) { return help.find(std::string("\n%%") + key) + 1; };
    const size_t shortAt = heading("SHORT"), longAt = heading("LONG"), againAt = heading("short");
    char expected[400];
    // The offsets are taken from the compiled file, not written out by hand. The records stand in
    // byte order of their keys, LONG, SHORT, short, with capitals before small letters, although
    // the source has SHORT first.
    std::snprintf(expected, sizeof expected,
                  "record  key                  offset      rule\n"
                  "     1  LONG                 %10zu  0\n"
                  "     2  SHORT                %10zu  1\n"
                  "     3  short                %10zu  0\n",
                  longAt, shortAt, againAt);
    ProcessResult dumped = hc("--dump Help.Hlp");
    EXPECT_EQ(dumped.exitCode, 0);
    EXPECT_EQ(dumped.out, expected);

    struct Case {
        const char* arguments;
        const char* lines;
    } topics[] = {
        // Seven lines whatever they hold, then rule 1 stops at the reference.
        {"--topic short Help.Hlp",
         "%%SHORT three lines\none\nsee %%LONG\n%%LONG a topic longer than a window\n"
         "2\n3\n4\n5\n6\n7\n"},
        // Rule 0 runs past the reference up to the next heading line.
        {"--topic LONG Help.Hlp",
         "%%LONG a topic longer than a window\n2\n3\n4\n5\n6\n7\n"
         "8: %%SHORT is only a reference\n9\n"},
        // The last topic ends with the file, however short.
        {"--record 3 Help.Hlp", "%%short  again, in other words\nx\n"},
    };
    for (const auto& c : topics) {
        SCOPED_TRACE(c.arguments);
        ProcessResult shown = hc(c.arguments);
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        // The {rule=1} mark of the source is gone from the heading shown; the dump above has it as
        // the record's rule.
        EXPECT_EQ(shown.out, c.lines);
    }
    ProcessResult missing = hc("--topic PUTS Help.Hlp");
    // A key that is not found is a failure of the work, status 1; status 2 is kept for wrong
    // usage.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "dizerod-hc: Help.Hdx: no record has the key PUTS\n");
}

// Each changed letter takes the case of the one it replaces: in hLp the L becomes D and the p
// becomes x, giving hDx.
TEST_F(HcTest, NamesTheIndexInTheCaseOfTheExtension) {
    writeHostFile(dir / "s.txt", "%%A\n");
    const struct {
        const char* help;
        const char* hdx;
    } cases[] = {{"UP.HLP", "UP.HDX"}, {"low.hlp", "low.hdx"}, {"mix.hLp", "mix.hDx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        EXPECT_EQ(hc(std::string("s.txt -o ") + c.help).exitCode, 0);
        EXPECT_TRUE(fs::exists(dir / c.hdx));
    }
    // The index must still be found when its name differs from the expected one in case only.
    fs::rename(dir / "low.hdx", dir / "LOW.HDX");
    EXPECT_EQ(hc("--check low.hlp").exitCode, 0);
    // Without a Help file extension there is no index name to derive, so --hdx gives it, both for
    // compiling and for checking.
    EXPECT_EQ(hc("s.txt -o elsewhere.txt --hdx other.idx").exitCode, 0);
    EXPECT_EQ(hc("--check elsewhere.txt --hdx other.idx").exitCode, 0);
}

// Both faults of the source are reported in one run, and an output file that was there before
// keeps its contents.
TEST_F(HcTest, RefusesASourceWithFileLineAndColumnAndWritesNothing) {
    writeHostFile(dir / "old.hlp", "kept");
    // The comma is the sixth character of %%BAD,KEY, hence 3:6. The last line has 76 characters,
    // and column 76 is the first one past the limit of 75.
    writeHostFile(dir / "bad.txt", "%%OK\nfine\n%%BAD,KEY\n" + std::string(76, 'x') + "\n");
    ProcessResult refused = hc("bad.txt -o old.hlp");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err,
              "dizerod-hc: bad.txt:3:6: key \"BAD,KEY\" holds ',', which is not a word character (letters, digits and "
              "_-.#+)\n"
              "dizerod-hc: bad.txt:4:76: line is 76 characters long; a line holds at most 75\n");
    EXPECT_EQ(readHostFile(dir / "old.hlp"), "kept");
    EXPECT_FALSE(fs::exists(dir / "old.hdx"));

    // The two bytes C3 AF are one accented letter in UTF-8. The first of them, in column 3, is
    // refused, while --transliterate turns the pair into a plain i.
    writeHostFile(dir / "utf8.txt", "%%A\nna\xC3\xAFve\n");
    EXPECT_EQ(hc("utf8.txt -o u.hlp").err, "dizerod-hc: utf8.txt:2:3: byte 0xC3 is outside 7-bit ASCII\n");
    EXPECT_EQ(hc("utf8.txt -o u.hlp --transliterate").exitCode, 0);
    EXPECT_EQ(hc("--topic A u.hlp").out, "%%A\nnaive\n");

    ProcessResult unreadable = hc("absent.txt -o x.hlp");
    EXPECT_EQ(unreadable.exitCode, 1);
    EXPECT_EQ(unreadable.err, "dizerod-hc: absent.txt: cannot read: No such file or directory\n");
    fs::create_directory(dir / "folder.txt");
    EXPECT_EQ(hc("folder.txt -o x.hlp").err, "dizerod-hc: folder.txt: cannot read: Is a directory\n");
}

// Damages a good pair in one place at a time and expects the exact position in the message. For
// the index, the line number is the record and the column is the byte within it, both counted from
// 1.
TEST_F(HcTest, CheckFailsADamagedCopyWithAClearMessage) {
    writeHostFile(dir / "src.txt", "%%ABS\nabsolute\n%%PRINTF\n   output\n%%PUTS\nline\n");
    ASSERT_EQ(hc("src.txt -o good.hlp").exitCode, 0);
    const std::string help = readHostFile(dir / "good.hlp");
    const std::string hdx = readHostFile(dir / "good.hdx");
    struct Case {
        const char* name;
        std::function<void(std::string& help, std::string& hdx)> damage;
        std::string err;
    } cases[] = {
        {"truncated index", [](std::string&, std::string& x) { x.resize(x.size() - 1); },
         "dizerod-hc: bad.hdx:3:1: record 3: the last 27 bytes of the index are not a whole record\n"},
        {"unsorted keys", [](std::string&, std::string& x) { std::swap(x[6], x[HDX_RECORD_SIZE + 6]); },
         "dizerod-hc: bad.hdx:2:7: record 2: key \"ARINTF\" is out of order: it sorts before \"PBS\" of record 1\n"},
        {"offset not at a line start", [](std::string&, std::string& x) { x[HDX_RECORD_SIZE * 2 + 2]++; },
         "dizerod-hc: bad.hdx:3:3: record 3: topic offset 38 is not at a line start, inside line 5\n"},
        {"line too long", [](std::string& h, std::string&) { h.insert(h.size() - 2, std::string(80, 'x')); },
         "dizerod-hc: bad.hlp:6:81: line is 86 bytes long with its line end; a line holds at most 80\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh copies for each case, so that the damages do not add up.
        std::string damagedHelp = help, damagedHdx = hdx;
        c.damage(damagedHelp, damagedHdx);
        // Both files are written under the same base name, because --check is given only the Help
        // file and finds the index beside it.
        writeHostFile(dir / "bad.hlp", damagedHelp);
        writeHostFile(dir / "bad.hdx", damagedHdx);
        ProcessResult checked = hc("--check bad.hlp");
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_EQ(checked.err, c.err);
    }
}

// Wrong usage gives status 2, one line naming the problem and a pointer to --help.
TEST_F(HcTest, UsageErrorsExitWith2AndPointAtHelp) {
    writeHostFile(dir / "s.txt", "%%A\n");
    // No case creates x.hlp, so where it is to be read, the complaint about the options has to
    // come before one about the absent file.
    const struct {
        const char* arguments;
        const char* problem;
    } cases[] = {
        {"", "no source given"},
        {"s.txt", "-o NAME.HLP is needed to compile"},
        {"s.txt -o", "option -o needs a value"},
        {"s.txt -o x.hlp --bogus", "unknown option --bogus"},
        {"--check", "no Help file given"},
        {"s.txt -o x.txt", "cannot name the index beside x.txt: give --hdx PATH"},
        {"--check --dump x.hlp", "give one of --man, --check, --dump, --topic and --record"},
        {"--check x.hlp -o y.hlp", "-o and --transliterate belong to compiling"},
        {"--topic", "option --topic needs a value"},
        {"--check=x.hlp", "option --check takes no value"},
        {"--man 3", "-o NAME.HLP is needed with --man"},
        {"--man= -o x.hlp", "--man needs sections, such as 3 or 2,3"},
        {"--man 3 s.txt -o x.hlp", "--man makes the pair from manual pages, not from s.txt"},
        {"s.txt -o x.hlp --man-path /usr/share/man", "--man-path belongs to --man"},
        {"--man 3 -o x.hlp --jobs 0", "--jobs needs a number from 1 to 1024, not 0"},
        {"--man 3 -o x.hlp --transliterate", "--man transliterates always; --transliterate belongs to a source"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProcessResult run = hc(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err,
                  std::string("dizerod-hc: ") + c.problem + "\nTry 'dizerod-hc --help' for more information.\n");
    }
    for (const char* option : {"--help", "-h"}) {
        ProcessResult help = hc(option);
        EXPECT_EQ(help.exitCode, 0);
        // Help goes to standard output with status 0, since it was asked for.
        EXPECT_EQ(help.out.rfind("Usage: dizerod-hc SOURCE -o NAME.HLP", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("{rule=1}"), std::string::npos);
        EXPECT_NE(help.out.find("--man SECTIONS"), std::string::npos);
    }
    ProcessResult version = hc("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("dizerod-hc (dizerod) ", 0), 0u) << version.out;
    // After --, a name that looks like an option is a file.
    writeHostFile(dir / "--help", "%%B\n");
    // The options stand before the --, as everything after it is taken as a file name.
    EXPECT_EQ(hc("-o y.hlp -- --help").exitCode, 0);
    EXPECT_EQ(hc("--hdx=other.idx -o z.hlp s.txt").exitCode, 0);
    EXPECT_TRUE(fs::exists(dir / "other.idx"));
}

#if !defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves far more address space than any limit here, so
// the test runs in the plain build only.
TEST_F(HcTest, CompilesASourceLargerThanItsAddressSpace) {
    // The limit is 64 MiB and the source 96 MiB, so the compiler cannot hold or map the whole
    // source at once; it has to work through it in pieces.
    constexpr int ADDRESS_SPACE_KIB = 64 * 1024;
    constexpr size_t SOURCE_BYTES = size_t(96) << 20;
    int headings = 0;
    {
        // The inner scope closes the stream, which writes out what is still buffered before the
        // compiler opens the file.
        std::ofstream source(dir / "large.txt", std::ios::binary);
        char line[96];
        size_t written = 0;
        for (int n = 0; written < SOURCE_BYTES; n++) {
            headings += n % 1000 == 0;
            // Runs of spaces keep the Help file a fraction of the source.
            const int length = n % 1000 == 0 ? std::snprintf(line, sizeof line, "%%%%K%05d topic %d\n", n / 1000, n)
                                             : std::snprintf(line, sizeof line, "%-60s line %d\n", "name", n);
            source.write(line, length);
            written += size_t(length);
        }
        ASSERT_TRUE(source.good());
    }
    // ulimit counts in KiB and binds the shell and the program it turns into through exec, not the
    // test. The path arrives as $0, so it needs no quoting inside the script.
    ProcessResult compiled =
        runProcess("/bin/sh",
                   {"-c", "ulimit -v " + std::to_string(ADDRESS_SPACE_KIB) + " && exec \"$0\" large.txt -o LARGE.HLP",
                    HC.string()},
                   dir.path());
    ASSERT_EQ(compiled.exitCode, 0) << compiled.err;
    ProcessResult checked = hc("--check LARGE.HLP");
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    EXPECT_EQ(checked.out, "LARGE.HDX: " + std::to_string(headings) + " records, no faults\n");
    // Numbering starts at 0, so the last key is one less than the count.
    char last[32];
    std::snprintf(last, sizeof last, "K%05d", headings - 1);
    const std::string topic = hc(std::string("--topic ") + last + " LARGE.HLP").out;
    // The heading's number is the key's times 1000, written by adding three zeros: with 3 headings
    // the last would be "%%K00002 topic 2000". Finding it shows that offsets are still right at
    // the far end of the file.
    EXPECT_EQ(topic.substr(0, topic.find('\n')),
              "%%" + std::string(last) + " topic " + std::to_string(headings - 1) + "000");
}
#endif

// Checks the Help file of the build tree by its full path, passed as one word in case the path
// holds blanks.
TEST_F(HcTest, BundledHelpFilePassesTheCheck) {
    const fs::path bundled = fs::path(DIZEROD_BINARY_DIR) / "share/dizerod/drive_c/corvane/bin/cvn.hlp";
    ProcessResult checked = hc(std::vector<std::string>{"--check", bundled.string()});
    EXPECT_EQ(checked.exitCode, 0) << checked.err;
    ProcessResult printf = hc(std::vector<std::string>{"--topic", "printf", bundled.string()});
    // The 28 characters are the heading, its newline and the two blanks that open the next line,
    // so the indentation is checked as well.
    EXPECT_EQ(printf.out.substr(0, 28), "%%PRINTF formatted output\n  ");
}

}  // namespace
