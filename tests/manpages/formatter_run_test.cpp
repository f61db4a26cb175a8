// The formatter: groff run here gives what man gives, page for page; a
// language folder's pages are set by their language's rules; commands run
// as a pipeline report the failure that matters.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "manpages/formatter_run.h"
#include "manpages/process_run.h"
#include "tests/manpages/man_folder.h"

namespace {

namespace fs = std::filesystem;

// Small roff pages are rendered by man and by groff at this one width, since line breaks could not
// agree otherwise. man's text is the reference for groff's, and language rules are then checked
// with groff alone. The remaining tests cover what stands beside rendering: systemOwned judges a
// page by its owner and permissions, and runPipeline joins commands and reports one result for
// them.
constexpr int WIDTH = 72;

TEST(FormatterRun, GroffHereGivesWhatManGives) {
    ManFolder man;
    // Lands in man7 under the root, which is where the .so row below looks for it by a path
    // relative to that root.
    man.page("snippet.7", ".SH SHARED\nRead by a .so request.\n");
    const struct {
        const char* what;
        // The hyphenation row joins 40, 21 and 30 letters with two blanks, 93 characters that
        // cannot fit 72 columns. A break must fall there, and both formatters have to choose the
        // same one although the page itself asks for hyphenation.
        std::string roff;
    } cases[] = {
        {"a table", ".TH T 1\n.SH NAME\nt \\- table\n.SH TABLE\n.TS\nbox;\nl l.\nkey\tvalue\n.TE\n"},
        {"a .so request", ".TH S 1\n.SH NAME\ns \\- so\n.so man7/snippet.7\n"},
        {"characters beyond ASCII, a soft hyphen",
         ".TH U 1\n.SH NAME\nu \\- caf\xC3\xA9 na\xC3\xAFve soft\xC2\xADhy\n"},
        {"blank lines in runs", ".TH B 1\n.SH NAME\nb \\- blank\n.sp 4\nafter\n.sp 3\n.nf\nx\n\n\n\ny\n"},
        {"hyphenation and adjustment asked for", ".TH H 1\n.hy 1\n.ad b\n.SH NAME\nh \\- " + std::string(40, 'w') +
                                                     " incomprehensibilities " + std::string(30, 'v') + "\n"},
        {"overstruck characters", ".TH O 1\n.SH NAME\no \\- A\\h'-1n'B and \\fBbold\\fP \\fIitalic\\fP\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row overwrites man1/case.1, so the page has to be rendered both ways before the
        // next row is written.
        const fs::path page = man.page("case.1", c.roff);
        const manpages::Rendering byMan = manpages::renderPage(page, man.root, WIDTH, "", manpages::Formatter::Man);
        const manpages::Rendering byGroff = manpages::renderPage(page, man.root, WIDTH, "", manpages::Formatter::Groff);
        // Success is required before the texts are compared, because two failures with equal text
        // would look like agreement.
        ASSERT_TRUE(byMan.ok) << byMan.problem;
        ASSERT_TRUE(byGroff.ok) << byGroff.problem;
        EXPECT_EQ(byGroff.text, byMan.text);
    }
}

TEST(FormatterRun, ALanguageFoldersPageIsSetByItsRules) {
    ManFolder man;
    // German sets one space after a sentence where English sets two.
    const fs::path page = man.page("satz.1", ".TH SATZ 1\n.SH NAME\nsatz \\- Satz\n.SH TEXT\nEnde.\nAnfang.\n");
    const manpages::Rendering english = manpages::renderPage(page, man.root, WIDTH, "", manpages::Formatter::Groff);
    // The language comes from this argument alone: the page is the same file in man1 that was just
    // rendered as English.
    const manpages::Rendering german =
        manpages::renderPage(page, man.root, WIDTH, "de_DE.UTF-8", manpages::Formatter::Groff);
    // The two searches exclude each other, as one blank between the sentences does not match two.
    // The source has a line end there, so the spacing is the formatter's choice.
    EXPECT_NE(english.text.find("Ende.  Anfang."), std::string::npos) << english.text;
    EXPECT_NE(german.text.find("Ende. Anfang."), std::string::npos) << german.text;
    // A language without rules must still give a page. Its spacing is left open.
    const manpages::Rendering unknown =
        manpages::renderPage(page, man.root, WIDTH, "xx_YY", manpages::Formatter::Groff);
    EXPECT_TRUE(unknown.ok) << unknown.problem;
}

TEST(FormatterRun, OnlyFilesNoOneButTheSystemMayChangeAreTheSystems) {
    ManFolder man;
    const fs::path page = man.page("mine.1", "mine \\- a page", "Text.");
    ::chmod(page.parent_path().c_str(), 0777);
    // Write permission on a folder is enough to replace a file in it, so the page's own mode does
    // not help here.
    EXPECT_FALSE(manpages::systemOwned(page));
    ::chmod(page.parent_path().c_str(), 0755);
    // The test's files belong to whoever runs it, so the answer is yes only for root. For other
    // users ownership alone already makes it no.
    EXPECT_EQ(manpages::systemOwned(page), ::geteuid() == 0);
    ::chmod(page.c_str(), 0666);
    // The folder is back at 0755 by now, which leaves the file's own mode as the reason for the
    // refusal.
    EXPECT_FALSE(manpages::systemOwned(page));
    EXPECT_FALSE(manpages::systemOwned(man.root / "man1/none.1"));
}

TEST(ProcessRun, APipelineReportsTheLastFailure) {
    const manpages::ProcessOutput upper = manpages::runPipeline({{"cat"}, {"tr", "a-z", "A-Z"}}, {}, {}, "abc\n");
    EXPECT_TRUE(upper.started);
    EXPECT_EQ(upper.exitStatus, 0);
    EXPECT_EQ(upper.out, "ABC\n");

    // The first command loses its reader; the second one's status is the one.
    const manpages::ProcessOutput failed =
        manpages::runPipeline({{"yes"}, {"sh", "-c", "head -c 1; echo oops >&2; exit 3"}}, {}, {});
    // yes writes without end until head has taken one byte and the shell exits, then dies of the
    // broken pipe. That death is a normal end for a pipeline, so status 3 is reported and signal
    // stays 0.
    EXPECT_EQ(failed.exitStatus, 3);
    EXPECT_EQ(failed.signal, 0);
    EXPECT_EQ(failed.out, "y");
    // Exact equality also rules out a complaint from yes about its closed pipe, which it would
    // print if it ran with SIGPIPE ignored.
    EXPECT_EQ(failed.err, "oops\n");

    // cat could run, yet one command that cannot be started makes the whole pipeline count as not
    // started, with the reason in err.
    const manpages::ProcessOutput missing = manpages::runPipeline({{"cat"}, {"no-such-command-here"}}, {}, {}, "x");
    EXPECT_FALSE(missing.started);
    EXPECT_NE(missing.err.find("cannot run no-such-command-here"), std::string::npos) << missing.err;
}

}  // namespace
