// Manual pages of a test folder into a pair: names, links, sections, pages
// that fail, and the same bytes whatever the number of formatters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpsource/help_check.h"
#include "manpages/man_import.h"
#include "tests/manpages/man_folder.h"

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// Small roff pages in temporary folders are imported into a Help file and its index, which
// recordHeadings reads back as "KEY: first topic line" in index order. Tests on this fixture share
// two roots, the first hiding equal pages of the second, and one import helper; the others build
// folders of their own. What did not become a key or topic is checked through the reports beside
// the files: failures, leftOut, missing, counts and error. Most tests require an empty error
// before they look at the files.
struct ManImportTest : ::testing::Test {
    ManFolder first, second;

    void SetUp() override {
        // One name of each fate: two that fit, one to be cut to 19 characters, and op::x, whose
        // colons keep it from being a key.
        first.page("printf.3", "printf, snprintf, a_name_that_is_much_too_long, op::x \\- formatted output conversion",
                   "Writes \\fBoutput\\fP.");
        first.page("printf.1", "printf \\- format and print data", "Prints ARGUMENTS.");
        // An alias by symbolic link, with a target relative to man3. The next page is an alias by
        // .so request. Both must lead to printf(3)'s topic instead of making their own.
        fs::create_symlink("printf.3", first.root / "man3/sprintf.3");
        first.page("fprintf.3", ".so man3/printf.3\n");
        first.page("broken.3", ".so man3/missing.3\n");
        first.page("sched_get_priority_max.3", "sched_get_priority_max \\- too long a name", "x");
        // page() takes the folder's last letter from the extension, so this goes to "mant" and is
        // not among the page files counted.
        first.page("notes.txt", "not a page\n");
        // Hidden by the first folder's page of the same name and section.
        second.page("printf.3", "printf \\- the second folder's", "Never shown.");
        // The folder is man3 by the leading digit, so asking for section 3 finds it, while the
        // heading keeps the full section "3type".
        second.page("extra.3type", "extra \\- a type", "A type.");
    }

    manpages::ImportResult import(int jobs, const Lines& only = {}) {
        manpages::ImportRequest request;
        // The order matters: a page in an earlier root hides one of the same name and section in a
        // later root.
        request.roots = {first.root, second.root};
        request.sections = {"1", "3"};
        request.only = only;
        request.jobs = jobs;
        return manpages::importManPages(request);
    }
};

// Records with equal keys stand in reverse of the order in which the search meets them, so
// printf(3) is listed before printf(1) though printf(1) is met first. The summary's numbers follow
// from SetUp: seven page files without the hidden printf(3), two of them aliases and one broken,
// leave four topics.
TEST_F(ManImportTest, EveryNameIsAKeyAndALongerNameItsFirst19Characters) {
    const manpages::ImportResult result = import(2);
    ASSERT_EQ(result.error, "");
    // Of one key, the search meets printf(1) first: man's order of sections.
    EXPECT_EQ(recordHeadings(result.files.help, result.files.hdx),
              (Lines{"a_name_that_is_much: %%printf(3) - formatted output conversion", "extra: %%extra(3type) - a type",
                     "fprintf: %%printf(3) - formatted output conversion",
                     "printf: %%printf(3) - formatted output conversion", "printf: %%printf(1) - format and print data",
                     "sched_get_priority_: %%sched_get_priority_max(3) - too long a name",
                     "snprintf: %%printf(3) - formatted output conversion",
                     "sprintf: %%printf(3) - formatted output conversion"}));
    EXPECT_EQ(result.failures.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // rest of the message free.
    EXPECT_EQ(result.failures.at(0).rfind("broken(3): the formatter wrote no text", 0), 0u) << result.failures.at(0);
    // Names that were merely shortened are not reported here, since a key still reaches their
    // page.
    EXPECT_EQ(result.leftOut, (Lines{"printf(3): \"op::x\" holds characters a key cannot"}));
    EXPECT_EQ(manpages::importSummary(result),
              "7 page files (2 aliases), 4 topics, 8 keys; skipped: 1 page failed to render, "
              "1 name with other characters");
    EXPECT_TRUE(helpsource::checkHelpFiles(result.files.help, result.files.hdx).empty());
    // The word was bold in the source, so finding the plain sentence shows that no markup got
    // between its letters.
    EXPECT_NE(result.files.help.find("Writes output."), std::string::npos);
    // A hidden page must leave no text behind in the Help file, not just lose its key.
    EXPECT_EQ(result.files.help.find("Never shown"), std::string::npos);
}

// Longer names that more than a few pages share the first 19 characters of
// are no keys, and pages with no other name are never formatted: these
// would fail if they were.
TEST(ManImport, CrowdedLongNamesAreLeftOutUnformatted) {
    ManFolder folder;
    // These names all shorten to "vendor_group_comman". Their .so target does not exist, so
    // formatting any of them would raise the failed count.
    for (const char* command : {"create", "delete", "list", "describe", "update"})
        folder.page(std::string("vendor_group_command_") + command + ".1", ".so man1/missing.1\n");
    // Its second name shortens to the same crowded key, but is known only once this page is
    // formatted. It is the one long name in the summary, while the page stays reachable as
    // "vendor".
    folder.page("vendor.1", "vendor, vendor_group_command_all \\- the tool", "x");
    manpages::ImportRequest request;
    request.roots = {folder.root};
    request.sections = {"1"};
    const manpages::ImportResult result = manpages::importManPages(request);
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(result.counts.unreached, 5);
    // Zero failures is the proof that the five pages were never handed to the formatter.
    EXPECT_EQ(result.counts.failed, 0);
    EXPECT_EQ(recordHeadings(result.files.help, result.files.hdx), (Lines{"vendor: %%vendor(1) - the tool"}));
    EXPECT_EQ(manpages::importSummary(result),
              "6 page files (0 aliases), 1 topic, 1 key; skipped: 5 pages no key can reach, "
              "1 long name too many share");
}

// More keys than an index holds are refused from the file names, before a
// page is formatted: these empty pages would each take the formatter's time.
TEST(ManImport, KeysOverTheLimitAreRefusedBeforeFormatting) {
    ManFolder folder;
    std::filesystem::create_directories(folder.root / "man3");
    // The loop includes its limit, which makes one file too many: p0 to p32767 are 32768 names.
    // None is longer than six characters, so shortening cannot merge them.
    for (int i = 0; i <= helpformat::HDX_MAX_RECORDS; i++)
        std::ofstream(folder.root / "man3" / ("p" + std::to_string(i) + ".3"));
    manpages::ImportRequest request;
    request.roots = {folder.root};
    request.sections = {"3"};
    int progressCalls = 0;
    // The callback only counts, so that a refusal arriving after formatting had begun would show.
    const manpages::ImportResult result = manpages::importManPages(request, [&](int, int) { progressCalls++; });
    EXPECT_EQ(result.error, "the pages' file names alone give 32768 keys; an index holds at most 32767");
    EXPECT_EQ(progressCalls, 0);
}

TEST_F(ManImportTest, SamePagesGiveTheSameBytesWhateverTheJobs) {
    const manpages::ImportResult one = import(1);
    // Without this, imports that all failed would pass as equal.
    ASSERT_FALSE(one.files.help.empty());
    // Sixteen jobs are more than there are pages, and with three the pages may finish in any
    // order. Neither may show in the bytes.
    for (int jobs : {3, 16}) {
        SCOPED_TRACE(jobs);
        const manpages::ImportResult many = import(jobs);
        EXPECT_EQ(many.files.help, one.files.help);
        EXPECT_EQ(many.files.hdx, one.files.hdx);
        EXPECT_EQ(manpages::importSummary(many), manpages::importSummary(one));
    }
}

TEST_F(ManImportTest, NamedPagesOnly) {
    // sprintf is a link to printf.3, so asking for it brings printf(3) with the names in its NAME
    // line. fprintf and printf(1) were not asked for and stay out. The absent name is reported
    // without spoiling the import.
    const manpages::ImportResult result = import(0, {"sprintf", "absent"});
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(recordHeadings(result.files.help, result.files.hdx),
              (Lines{"a_name_that_is_much: %%printf(3) - formatted output conversion",
                     "printf: %%printf(3) - formatted output conversion",
                     "snprintf: %%printf(3) - formatted output conversion",
                     "sprintf: %%printf(3) - formatted output conversion"}));
    EXPECT_EQ(result.missing, Lines{"absent"});

    // With nothing else found, the same absent name becomes an error and no files are made.
    const manpages::ImportResult none = import(0, {"absent"});
    EXPECT_EQ(none.error, "no manual pages found");
    EXPECT_TRUE(none.files.help.empty());
}

// Each form of NAME section, rendered by man, gives every name as a key.
TEST(ManImport, NameSectionFormsGiveEveryName) {
    const struct {
        const char* form;
        std::string roff;
        // alpha is also the file's name and could become a key that way; the other names can come
        // only from the NAME section. In the escapes row "\-" inside a word belongs to the name,
        // while the dash between blanks ends the names.
        Lines keys;
    } cases[] = {
        {"man", ".TH A 3\n.SH NAME\nalpha, beta \\- two names\n", {"alpha", "beta"}},
        {"mdoc",
         ".Dd January 1, 2024\n.Dt A 3\n.Os\n.Sh NAME\n.Nm alpha ,\n.Nm beta_sa\n.Nd bind a socket\n",
         {"alpha", "beta_sa"}},
        {"several lines", ".TH A 3\n.SH NAME\nalpha,\nbeta,\n.br\ngamma \\- three\n", {"alpha", "beta", "gamma"}},
        {"escapes", ".TH A 3\n.SH NAME\n\\fBalpha\\fR, \\fIbe\\-ta\\fP \\(em a dash\n", {"alpha", "be-ta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        ManFolder folder;
        folder.page("alpha.3", c.roff);
        manpages::ImportRequest request;
        request.roots = {folder.root};
        request.sections = {"3"};
        const manpages::ImportResult result = manpages::importManPages(request);
        ASSERT_EQ(result.error, "");
        Lines keys;
        for (const std::string& heading : recordHeadings(result.files.help, result.files.hdx))
            keys.push_back(heading.substr(0, heading.find(':')));
        Lines wanted = c.keys;
        // The index is ordered by key, so the wanted names are put in order as well before
        // comparing.
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(keys, wanted);
        // The message is built only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(result.leftOut.empty()) << result.leftOut.front();
    }
}

// A language's page comes first where its characters fit a Help file's
// text, with their stand-ins; where they do not, the English page.
TEST(ManImport, PagesOfTheUsersLanguageWhenTheyFitTheCodePage) {
    ManFolder folder;
    folder.page("greet.1", "greet \\- say hello", "Hello.");
    // ManFolder::page writes only to the root's own man folders, so language pages, kept in
    // LANGUAGE/man1, are written here. The first line declares the encoding to the formatter.
    auto pageIn = [&](const std::string& language, const std::string& names, const std::string& text) {
        fs::create_directories(folder.root / language / "man1");
        std::ofstream(folder.root / language / "man1/greet.1", std::ios::binary)
            << "'\\\" -*- coding: UTF-8 -*-\n.TH GREET 1\n.SH NAME\n"
            << names << "\n.SH BESCHREIBUNG\n"
            << text << "\n";
    };
    pageIn("de",
           "greet \\- Gr\xc3\xbc\xc3\x9f"
           "e sagen",
           "Gr\xc3\xbc\xc3\x9f"
           "e.");
    pageIn("ru", "greet \\- \xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82", "\xd0\x9f\xd1\x80\xd0\xb8.");
    const struct {
        const char* locale;
        std::string heading;
    } cases[] = {
        {"de_DE.UTF-8", "%%greet(1) - Grusse sagen"},
        {"de", "%%greet(1) - Grusse sagen"},
        {"ru_RU.UTF-8", "%%greet(1) - say hello"},
        {"C.UTF-8", "%%greet(1) - say hello"},
        {"", "%%greet(1) - say hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        manpages::ImportRequest request;
        request.roots = {folder.root};
        request.sections = {"1"};
        request.language = c.locale;
        const manpages::ImportResult result = manpages::importManPages(request);
        ASSERT_EQ(result.error, "");
        // The whole list is compared, so the chosen page must replace the other languages' pages
        // instead of standing beside them.
        EXPECT_EQ(recordHeadings(result.files.help, result.files.hdx), (Lines{"greet: " + c.heading}));
    }
}

TEST(ManImport, NoTopicMeansNoFiles) {
    ManFolder folder;
    folder.page("broken.3", ".so man3/missing.3\n");
    manpages::ImportRequest request;
    request.roots = {folder.root};
    request.sections = {"3"};
    const manpages::ImportResult result = manpages::importManPages(request);
    // A page was found but failed, which is told apart from finding no page at all. The failure is
    // still counted, and no empty Help file is offered.
    EXPECT_EQ(result.error, "no page gave a topic");
    EXPECT_EQ(result.counts.failed, 1);
    EXPECT_TRUE(result.files.help.empty());
}

}  // namespace
