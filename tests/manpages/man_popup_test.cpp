// A pair made from manual pages on the emulated PC: the window over printf
// in a line of C shows printf(3), and prior and next topic step between the
// pages of a key in section order.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "manpages/man_import.h"
#include "tests/manpages/man_folder.h"
#include "tests/support/popup_rig.h"
#include "tests/support/viewer_geometry.h"

namespace {

struct ManPopupTest : ::testing::Test {
    ManFolder man;

    void SetUp() override {
        man.page("printf.3", "printf, snprintf \\- formatted output conversion",
                 "The functions in the\n.B printf\nfamily produce output.");
        man.page("printf.1", "printf \\- format and print data", "Prints ARGUMENTS.");
        man.page("puts.3", "puts \\- output of strings", "Writes a line.");
    }

    void helpFrom(PopupRig& rig, const std::vector<std::string>& sections,
                  const std::vector<std::string>& sectionsFirst = {}) {
        manpages::ImportRequest request;
        request.roots = {man.root};
        request.sections = sections;
        const manpages::ImportResult result = manpages::importManPages(request);
        ASSERT_EQ(result.error, "");
        std::ofstream(rig.pc.driveC / "HELP.HLP", std::ios::binary) << result.files.help;
        std::ofstream(rig.pc.driveC / "HELP.HDX", std::ios::binary) << manpages::rankedPageIndex(result, sectionsFirst);
    }
};

TEST_F(ManPopupTest, WindowOverPrintfShowsItsPage) {
    PopupRig rig;
    helpFrom(rig, {"2", "3"});
    rig.cursorOnWord("printf", 3);
    rig.key("Esc");
    rig.run();
    const std::vector<std::string> rows = textRows(rig.opened(), LOWER_WINDOW);
    // The viewer shows the heading's word without its marker, in the same columns.
    EXPECT_EQ(rows.at(0), " printf(3)  - formatted output conversion");
    EXPECT_EQ(rows.at(1), "NAME");
    EXPECT_EQ(rows.at(2), "       printf, snprintf - formatted output conversion");
}

// The page a word means is the one the search meets; F7 and F8 reach the
// others. A page named after the word comes before one that lists it.
TEST_F(ManPopupTest, TheSearchMeetsThePageOfTheOrderGiven) {
    man.page("string.3", "string, strlen, strcat \\- string operations", "Strings.");
    man.page("strlen.3", "strlen \\- calculate the length of a string", "Length.");
    man.page("strlen.1", "strlen \\- a command listed before", "Listed.");
    const struct {
        const char* word;
        std::vector<std::string> sectionsFirst;
        std::vector<std::string> headings;  // on opening, after F7, after F8
    } cases[] = {
        {"printf",
         {},
         {" printf(1)  - format and print data", " printf(3)  - formatted output conversion",
          " printf(1)  - format and print data"}},
        {"printf",
         {"1", "8"},
         {" printf(1)  - format and print data", " printf(3)  - formatted output conversion",
          " printf(1)  - format and print data"}},
        {"printf",
         {"3", "2"},
         {" printf(3)  - formatted output conversion", " printf(1)  - format and print data",
          " printf(3)  - formatted output conversion"}},
        {"strlen",
         {"3", "2"},
         {" strlen(3)  - calculate the length of a string", " string(3)  - string operations",
          " strlen(3)  - calculate the length of a string"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.word) + " first " + std::to_string(c.sectionsFirst.size()));
        PopupRig rig;
        helpFrom(rig, {"1", "3"}, c.sectionsFirst);
        rig.cursorOnWord(c.word, 3);
        rig.keys({"F7", "F8", "Esc"});
        rig.run();
        std::vector<std::string> headings;
        for (size_t shot = 0; shot < 3; shot++) headings.push_back(textRow(rig.shots.at(shot), LOWER_WINDOW.textTop()));
        EXPECT_EQ(headings, c.headings);
    }
}

}  // namespace
