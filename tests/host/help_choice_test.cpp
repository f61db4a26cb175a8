// Which help a session shows: the order the program in front wants, the
// manual pages' pair kept in a cache and brought up to date, the user's
// pair before the pages, and the user's cache folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpsource/index_order.h"
#include "host/helpchoice/cache_folder.h"
#include "host/helpchoice/foreground.h"
#include "host/helpchoice/help_choice.h"
#include "host/helpchoice/merge_cache.h"
#include "host/helpchoice/pair_merge.h"
#include "manpages/man_cache.h"
#include "tests/manpages/man_folder.h"
#include "tests/support/popup_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/viewer_geometry.h"

namespace {

namespace fs = std::filesystem;
using manpages::PageOrder;
using Lines = std::vector<std::string>;

// The bytes come back unchanged, since the file is opened in binary. A file that cannot be opened
// gives an empty string rather than an error, so a missing file shows up in the comparison made of
// its text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(HelpChoice, TheProgramInFrontPicksTheOrder) {
    // A group is a list of commands, and a command is its list of words. A C file's name counts
    // with some programs and not with others: "vim hello.c" expects C, "python3 hello.c" expects
    // man's order. In the row with gcc and less, gcc settles it although less names no file.
    const struct {
        host::GroupCommands group;
        PageOrder order;
    } cases[] = {
        {{{"/bin/bash"}}, PageOrder::Shell},
        {{{"-bash"}}, PageOrder::Shell},
        {{{"zsh", "-l"}}, PageOrder::Shell},
        {{{"vim", "hello.c"}}, PageOrder::C},
        {{{"/usr/bin/nvim", "-O", "a.txt", "src/x.hpp"}}, PageOrder::C},
        {{{"less", "stdio.h"}}, PageOrder::C},
        {{{"vim", "notes.txt"}}, PageOrder::Man},
        {{{"vim"}}, PageOrder::Man},
        {{{"gcc", "-c", "main.c"}}, PageOrder::C},
        {{{"x86_64-linux-gnu-gcc-12", "-E", "-"}}, PageOrder::C},
        {{{"clang++-14"}}, PageOrder::C},
        {{{"gcc", "x.c"}, {"less"}}, PageOrder::C},
        {{{"python3", "hello.c"}}, PageOrder::Man},
        {{{"top"}}, PageOrder::Man},
        {{}, PageOrder::Man},
    };
    for (const auto& c : cases) {
        // The last row has no command at all, so the label must test for that before it takes the
        // first word of the first command.
        SCOPED_TRACE(c.group.empty() || c.group[0].empty() ? std::string("none") : c.group[0][0]);
        EXPECT_EQ(host::orderForCommands(c.group), c.order);
    }
    // No pty: nothing in front, man's own order.
    EXPECT_TRUE(host::foregroundCommands(-1).empty());
}

// Each test gets a new fixture, so its first update starts with an empty cache folder. The man
// tree and the cache are separate folders, which lets a test change pages without touching what is
// kept of them.
struct ManCacheTest : ::testing::Test {
    ManFolder man;
    TempFolder cache;

    // Two of the three pages are called printf, in sections 1 and 3, so the order in use decides
    // which one a search meets. The section 3 page also names snprintf, which makes four headings
    // out of three pages.
    void SetUp() override {
        man.page("printf.1", "printf \\- format and print data", "Prints ARGUMENTS.");
        man.page("printf.3", "printf, snprintf \\- formatted output conversion", "Formats.");
        man.page("ls.1", "ls \\- list directory contents", "Lists.");
    }
    // Every call names the same cache folder and the same root. A second call in one test
    // therefore finds what the first one left, and the differences between results come from the
    // pages changed in between.
    manpages::ManCacheResult update() {
        manpages::ManCacheRequest request;
        request.folder = cache.path();
        request.roots = {man.root};
        request.sections = {"1", "8", "3", "2"};
        request.jobs = 2;
        return manpages::updateManCache(request);
    }
    Lines headings(const manpages::ManCacheResult& result, PageOrder order) {
        // One Help file serves the different orders; what changes is the index read with it. The
        // order's numeric value is the position in hdx, so the enumerators and the list of indexes
        // must stay in step.
        return recordHeadings(readFile(result.pair.help), readFile(result.pair.hdx[size_t(order)]));
    }
    // The heading of the topic the program's search meets for `word`.
    std::string met(const manpages::ManCacheResult& result, PageOrder order, const std::string& word) {
        const Lines all = headings(result, order);
        // The search works on keys, so each heading is cut at its first colon: "printf:
        // %%printf(1) - format and print data" gives "printf". The keys stay in index order, which
        // lets a position among them stand for a position among the headings.
        Lines sortKeys;
        for (const std::string& heading : all)
            sortKeys.push_back(helpsource::sortKey(heading.substr(0, heading.find(':'))));
        // The landing counts records from one, so landing 1 is all.at(0). Zero or less means that
        // the word was not found, and the caller gets an empty string.
        const int32_t landing = helpsource::searchLanding(sortKeys, helpsource::sortKey(word));
        return landing > 0 ? all.at(size_t(landing - 1)) : "";
    }
};

TEST_F(ManCacheTest, ReusedUntilPagesChangeThenOnlyTheChangedAreFormatted) {
    const manpages::ManCacheResult first = update();
    // The checks below read files named by the result, so an error has to end the test here.
    ASSERT_EQ(first.error, "");
    EXPECT_TRUE(first.built);
    EXPECT_EQ(first.formatted, 3);
    // The same word under three orders: shell and man's order meet the section 1 page, C meets the
    // one of section 3.
    EXPECT_EQ(met(first, PageOrder::Shell, "printf"), "printf: %%printf(1) - format and print data");
    EXPECT_EQ(met(first, PageOrder::Man, "printf"), "printf: %%printf(1) - format and print data");
    EXPECT_EQ(met(first, PageOrder::C, "printf"), "printf: %%printf(3) - formatted output conversion");

    // No page changed, so the second update builds nothing and hands back the very same path.
    const manpages::ManCacheResult again = update();
    EXPECT_FALSE(again.built);
    EXPECT_EQ(again.pair.help, first.pair.help);

    // One more page means a new generation under a new path, but the three pages already known are
    // not formatted again: the count is 1, not 4.
    man.page("tar.1", "tar \\- an archiving utility", "Archives.");
    const manpages::ManCacheResult added = update();
    EXPECT_TRUE(added.built);
    EXPECT_EQ(added.formatted, 1);
    EXPECT_NE(added.pair.help, first.pair.help);
    EXPECT_EQ(met(added, PageOrder::Man, "tar"), "tar: %%tar(1) - an archiving utility");
    // The generation before stays for a session still reading it.
    EXPECT_TRUE(fs::exists(first.pair.help));

    // Taking a page away still calls for a new index, so built is true while formatted is 0. This
    // is the second rebuild after the first pair was made, and that pair, kept through one
    // rebuild, is now gone.
    fs::remove(man.root / "man1/ls.1");
    const manpages::ManCacheResult removed = update();
    EXPECT_TRUE(removed.built);
    EXPECT_EQ(removed.formatted, 0);
    EXPECT_EQ(met(removed, PageOrder::Man, "ls"), "");
    EXPECT_FALSE(fs::exists(first.pair.help));
}

// The user's topics come first under a key they share with the pages; a
// key only the pages have is found too; F8 steps on into the pages.
TEST_F(ManCacheTest, AUsersPairComesBeforeThePages) {
    const manpages::ManCacheResult pages = update();
    ASSERT_EQ(pages.error, "");
    TempFolder merged;
    // This rig is not run. It lends its drive C folder as the place where the merged Help file and
    // the third index are written.
    PopupRig rig;
    // The user's key is in capitals and the page's in small letters. The popup further down looks
    // up "printf" and expects the user's record first, so the two spellings have to count as one
    // key.
    const helpsource::HelpFiles user =
        helpsource::buildHelpFiles({{.keys = {{"PRINTF"}}, .lines = {"%%PRINTF my own printf", "Mine."}},
                                    {.keys = {{"ZED"}}, .lines = {"%%ZED mine", "Z."}}});
    const helpsource::HelpPaths userFiles = helpsource::writeHelpFiles(user, merged.path(), "USER");
    // The merge writes one Help file and three indexes, one for each order of the pages, while the
    // user's side brings a single index. The third one is read below as the C order's.
    const host::PairFiles into{rig.pc.driveC / "HELP.HLP",
                               {merged / "HELP.HDX", merged / "SHELL.HDX", rig.pc.driveC / "HELP.HDX"}};
    std::string problem;
    ASSERT_TRUE(host::mergePairs({userFiles.help, {userFiles.hdx}},
                                 {pages.pair.help, {pages.pair.hdx.begin(), pages.pair.hdx.end()}}, into, problem))
        << problem;
    // Sorting takes the index order out of this check, which is about which records exist.
    // Capitals sort before small letters here, so the user's two topics lead the list. The order
    // itself is checked on the PC below.
    Lines all = recordHeadings(readFile(into.help), readFile(into.hdx[0]));
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all,
              (Lines{"PRINTF: %%PRINTF my own printf", "ZED: %%ZED mine", "ls: %%ls(1) - list directory contents",
                     "printf: %%printf(1) - format and print data", "printf: %%printf(3) - formatted output conversion",
                     "snprintf: %%printf(3) - formatted output conversion"}));

    // The C order's index, on the PC.
    for (const char* word : {"printf", "ls"}) {
        SCOPED_TRACE(word);
        PopupRig onPc;
        // The merged files go to a new machine for each word, so that one word's popup cannot
        // affect the next.
        fs::copy_file(into.help, onPc.pc.driveC / "HELP.HLP");
        fs::copy_file(into.hdx[2], onPc.pc.driveC / "HELP.HDX");
        onPc.cursorOnWord(word, 3);
        // The first shot shows the record the popup opened on, and the next three what F8 and the
        // two F7 lead to. For printf these are PRINTF, printf(3), PRINTF again, and then
        // printf(1): going back from the first record comes round to the last one under that key.
        onPc.keys({"F8", "F7", "F7", "Esc"});
        onPc.run();
        Lines shown;
        for (size_t shot = 0; shot < 4; shot++) shown.push_back(textRow(onPc.shots.at(shot), LOWER_WINDOW.textTop()));
        // The word is a plain character pointer, so it is made a string first; comparing the
        // pointers would not compare the text.
        if (std::string(word) == "printf") {
            EXPECT_EQ(shown, (Lines{" PRINTF  my own printf", " printf(3)  - formatted output conversion",
                                    " PRINTF  my own printf", " printf(1)  - format and print data"}));
        } else {
            EXPECT_EQ(shown.at(0), " ls(1)  - list directory contents");
        }
    }
}

// Kept merges: one is reused while neither pair changed; a merge goes once
// no running session reads it and a newer one of the same user's files
// stands beside it; links and what the cache did not make stay.
TEST_F(ManCacheTest, MergesNothingCanStillUseGo) {
    const manpages::ManCacheResult pages = update();
    ASSERT_EQ(pages.error, "");
    const host::PairFiles pagesPair{pages.pair.help, {pages.pair.hdx.begin(), pages.pair.hdx.end()}};
    TempFolder home, work, outside;  // home: the user's cache folder
    // The files are rewritten under the same names with other text. The paths in user below
    // therefore stay good after later calls, and the merge sees the same user's files with new
    // content.
    auto writeUser = [&](const std::string& text) {
        return helpsource::writeHelpFiles(
            helpsource::buildHelpFiles({{.keys = {{"ZED"}}, .lines = {"%%ZED " + text, "Z."}}}), work.path(), "USER");
    };
    const helpsource::HelpPaths user = writeUser("mine");
    const fs::path merged = home / "merged";
    auto generation = [&](const std::string& name) {
        fs::create_directories(merged / name);
        std::ofstream(merged / name / "HELP.HLP") << "help";
    };
    // Of these, 11/3, 22/5 and 33/2 are the newest under their keys and stay. 11/1 and 11/2 go,
    // 22/4 stays because a running session has it on record, and 33/1 goes because the session
    // that recorded it has ended.
    for (const char* name : {"11/1", "11/2", "11/3", "22/4", "22/5", "33/1", "33/2"}) generation(name);
    // The link sits inside 11/1, which is to be deleted. Removing that folder must take away the
    // link and leave the file it points to, which is read again below.
    std::ofstream(outside / "theirs") << "theirs";
    fs::create_symlink(outside / "theirs", merged / "11/1/link");
    // A link named like a key's folder is not one of the cache's own folders, so both it and what
    // it leads to have to stay.
    fs::create_directory_symlink(outside.path(), merged / "44");
    std::ofstream(merged / "11/notes") << "not a merge";
    fs::create_directories(home / "sessions");
    // The record's name is a process id. Process 1 exists as long as the system runs, and the
    // other number is above the largest id Linux gives out, so no process can have it.
    std::ofstream(home / "sessions/1.MERGE") << "22/4\n";           // a session that runs
    std::ofstream(home / "sessions/2147483646.MERGE") << "33/1\n";  // one that ended
    auto left = [&] {
        Lines names;
        // The walk does not follow links to folders, so "44" is listed as one name without the
        // content of the folder behind it.
        for (const auto& entry : fs::recursive_directory_iterator(merged))
            names.push_back(entry.path().lexically_relative(merged).string());
        std::sort(names.begin(), names.end());
        return names;
    };

    std::string problem;
    const std::optional<host::PairFiles> first = host::keptMerge(home.path(), user.help, user.hdx, pagesPair, problem);
    ASSERT_TRUE(first) << problem;
    // The Help file lies at merged/key/number/HELP.HLP, so the key is the name two folders above
    // it. It is read from the result because the test does not know it beforehand.
    const std::string key = first->help.parent_path().parent_path().filename().string();
    Lines expected = {
        "11", "11/3", "11/3/HELP.HLP", "11/notes", "22",   "22/4", "22/4/HELP.HLP", "22/5", "22/5/HELP.HLP",
        "33", "33/2", "33/2/HELP.HLP", "44",       "lock", key,    key + "/1"};
    for (const char* file : {"C.HDX", "HELP.HDX", "HELP.HLP", "MERGE.STAMP", "SHELL.HDX"})
        expected.push_back(key + "/1/" + file);
    // The key's place among the other names is not known until it is read, so the expected list is
    // sorted after its entries are added.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left(), expected);
    EXPECT_EQ(readFile(outside / "theirs"), "theirs");
    const fs::path record = home / "sessions" / (std::to_string(::getpid()) + ".MERGE");
    // The call also records which merge this process reads, in the form used above for the other
    // sessions. That record is what keeps a merge from being cleared away.
    EXPECT_EQ(readFile(record), key + "/1\n");

    const std::optional<host::PairFiles> again = host::keptMerge(home.path(), user.help, user.hdx, pagesPair, problem);
    ASSERT_TRUE(again) << problem;
    EXPECT_EQ(again->help, first->help);

    // The user's file changes: a new generation, and this process no longer
    // reads the one before.
    writeUser("changed");
    const std::optional<host::PairFiles> changed =
        host::keptMerge(home.path(), user.help, user.hdx, pagesPair, problem);
    ASSERT_TRUE(changed) << problem;
    // The key stays the same when the content of the user's files changes, and the number goes up
    // from 1 to 2.
    EXPECT_EQ(changed->help.parent_path(), merged / key / "2");
    EXPECT_FALSE(fs::exists(first->help.parent_path()));
    EXPECT_NE(readFile(changed->help).find("changed"), std::string::npos);

    // A merge that fails leaves nothing of its own, and this process reads no merge.
    writeUser("again");
    // The new text rules out reusing generation 2, and with the index gone the new merge cannot be
    // made.
    fs::remove(user.hdx);
    EXPECT_FALSE(host::keptMerge(home.path(), user.help, user.hdx, pagesPair, problem));
    EXPECT_EQ(problem, "cannot read " + user.hdx.string());
    EXPECT_FALSE(fs::exists(merged / key / "3"));
    EXPECT_FALSE(fs::exists(record));
    // Generation 2 is no longer on record for this process, but it is the newest under its key and
    // so it stays.
    EXPECT_TRUE(fs::exists(changed->help));
}

TEST(HelpChoice, TheWordBeforeTheCursorsWordIsItsCommand) {
    // Columns count from zero. In "$ git commit -m x" the word commit covers 6 to 11, so column 8
    // lies inside it and 12 is the blank that follows.
    const struct {
        const char* row;
        int column;
        const char* command;  // none: ""
        const char* word;
    } cases[] = {
        {"$ git commit -m x", 8, "git", "commit"},
        {"$ git commit -m x", 12, "git", "commit"},             // just after the word
        {"$ sudo apt-get  install", 17, "apt-get", "install"},  // on the blanks: the next word
        {"$ git commit -m x", 3, "", ""},                       // "$" is no word
        {"git", 1, "", ""},
        {"x=git,commit", 9, "", ""},  // not a blank before it
        {"", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " @" + std::to_string(c.column));
        const auto words = host::commandBeforeWord(c.row, c.column);
        // No result is compared as two empty strings, so a row expecting nothing fails if either
        // word is found.
        EXPECT_EQ(words ? words->command : "", c.command);
        EXPECT_EQ(words ? words->word : "", c.word);
    }
}

// The subcommand's page leads the word's records, where the index has it.
TEST_F(ManCacheTest, ASubcommandsPageLeadsItsWord) {
    // The page git-commit and a page that is itself called commit compete for the word "commit",
    // so the effect of the leading command can be seen.
    man.page("git-commit.1", "git-commit \\- record changes", "Records.");
    man.page("commit.1", "commit \\- a command of its own", "Commits.");
    const manpages::ManCacheResult pages = update();
    ASSERT_EQ(pages.error, "");
    const std::string help = readFile(pages.pair.help);
    const std::string hdx = readFile(pages.pair.hdx[0]);
    // This lookup takes the index text itself, so the changed and the unchanged index can be read
    // against the same Help file. A word that is not found makes the position wrap to a huge
    // number, and at() then throws and fails the test.
    auto metIn = [&](const std::string& index, const std::string& word) {
        const Lines all = recordHeadings(help, index);
        Lines sortKeys;
        for (const std::string& heading : all)
            sortKeys.push_back(helpsource::sortKey(heading.substr(0, heading.find(':'))));
        return all.at(size_t(helpsource::searchLanding(sortKeys, helpsource::sortKey(word)) - 1));
    };
    // The result is a new index. The lines below check that "commit" now meets git-commit(1), that
    // the index passed in still meets commit(1), and that another word is not affected. A command
    // without such a page gives no index at all.
    const auto led = host::indexLedBySubcommand(hdx, {"git", "commit"});
    ASSERT_TRUE(led);
    EXPECT_EQ(metIn(*led, "commit"), "commit: %%git-commit(1) - record changes");
    EXPECT_EQ(metIn(hdx, "commit"), "commit: %%commit(1) - a command of its own");
    EXPECT_EQ(metIn(*led, "printf"), metIn(hdx, "printf"));
    EXPECT_FALSE(host::indexLedBySubcommand(hdx, {"svn", "commit"}));
}

TEST(HelpChoice, TheCacheFolderIsTheUsersAlone) {
    TempFolder home;
    const char* before = std::getenv("XDG_CACHE_HOME");
    // The value is copied before the variable is set, because setting it may invalidate the
    // pointer. Afterwards the pointer is used just to tell whether there was a value.
    const std::string saved = before ? before : "";
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    std::string problem;
    const auto made = host::userCacheFolder(problem);
    ASSERT_TRUE(made) << problem;
    // Neither the cache folder nor dizerod below it exists at this point, so the call has to make
    // both.
    EXPECT_EQ(*made, home / "cache/dizerod");
    struct stat status {};
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    // The mask drops the file type and keeps the permission bits with the set-id and sticky bits,
    // so none of those may be set either.
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    ::chmod(made->c_str(), 0755);
    // The folder was opened to others just before. Asking for it again must close it to 0700, not
    // merely accept that it exists.
    ASSERT_TRUE(host::userCacheFolder(problem));
    ASSERT_EQ(::stat(made->c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    // The folder is empty, so a plain remove is enough to free its name for the link. The link
    // leads to a folder this user owns and is refused all the same.
    fs::remove(*made);
    fs::create_directories(home / "elsewhere");
    fs::create_directory_symlink(home / "elsewhere", *made);
    EXPECT_FALSE(host::userCacheFolder(problem));
    EXPECT_NE(problem.find("is not a folder of this user's"), std::string::npos) << problem;
    // The environment belongs to the whole process, so later tests would see the change. A
    // variable that was not set is removed again, since an empty one is not the same as none.
    if (before) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

// With the bundled file configured, the program's opens of its Help and
// index files get the pages' pair; other files are its own.
TEST(HelpChoice, TheBundledFileGivesWayToThePages) {
    ManFolder man;
    man.page("printf.1", "printf \\- format and print data", "Prints.");
    TempFolder home;
    const char* before = std::getenv("XDG_CACHE_HOME");
    const std::string saved = before ? before : "";
    setenv("XDG_CACHE_HOME", home.path().c_str(), 1);
    host::HelpSetting setting;
    setting.help = "/drive/CVN.HLP";
    setting.hdx = "/drive/CVN.HDX";
    setting.bundled = true;
    setting.manRoots = {man.root};
    const host::HelpChoice choice = host::chooseHelp(setting);
    EXPECT_EQ(choice.notice, "dizerod: help: this machine's manual pages, kept in " + (home / "dizerod/man").string());
    ASSERT_TRUE(choice.substitutes);
    // With -1 there is no terminal to ask for the program in front, which means man's own order.
    // The index expected for the .HDX path is therefore the one at PageOrder::Man.
    EXPECT_EQ(host::substituteFor(choice, "/drive/CVN.HLP", -1), choice.help.string());
    EXPECT_EQ(host::substituteFor(choice, "/drive/CVN.HDX", -1), choice.hdx[size_t(PageOrder::Man)].string());
    EXPECT_EQ(host::substituteFor(choice, "/drive/OTHER.TXT", -1), std::nullopt);

    setting.manRoots = {home / "no such folder"};
    // A fresh cache folder keeps the pages stored by the first choice out of the second, which has
    // to find no manual pages.
    setenv("XDG_CACHE_HOME", (home / "other").c_str(), 1);
    const host::HelpChoice none = host::chooseHelp(setting);
    EXPECT_FALSE(none.substitutes);
    EXPECT_EQ(none.notice, "dizerod: help: the bundled help file (no manual pages found)");
    if (before) {
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    } else {
        unsetenv("XDG_CACHE_HOME");
    }
}

}  // namespace
