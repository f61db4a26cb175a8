// The look-ups behind the index filter, the text search and the
// references: the distance of a key from a query, the list's bound over a
// full index, and files left where the viewer had them.
#include "helpdata/key_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpdata/key_lookup.h"
#include "helpdata/popup_state.h"
#include "helpdata/text_search.h"
#include "helpdata/topic_scan.h"
#include "platform/dos.h"
#include "tests/support/help_pc.h"
#include "tests/support/popup_fixture.h"
#include "tests/support/reading_topics.h"
#include "viewer/extras_state.h"

using namespace platform;
using namespace helpdata;

namespace {

TEST(FuzzyDistance, CountsTheStartAndTheCharactersBetween) {
    const struct {
        const char* key;
        const char* query;
        int distance;
    } cases[] = {
        {"STRLEN", "STRL", 0},  {"XSTRL", "STRL", 1}, {"STARLING", "STRL", 2}, {"SETRLIMIT", "STRL", 2},
        {"SXXTRSTR", "STR", 4}, {"ABC", "ABCD", -1},  {"LRTS", "STRL", -1},    {"", "S", -1},
        {"STRLEN", "", -1},     {"AAB", "AB", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(fuzzyDistance(c.key, c.query), c.distance) << c.key << " for " << c.query;
}

// The help pair of the viewer tests, or a full index, opened as a pop-up
// opens them.
void openPair(HelpPc& pc, const std::vector<TopicSource>& topics) {
    writeHelpFiles(buildHelpFiles(topics), pc.driveC);
    PopupState& state = popupState();
    state.helpHandle = uint16_t(openOnC("HELP.HLP"));
    state.hdxHandle = uint16_t(openOnC("HELP.HDX"));
    state.recordCount =
        uint32_t(int32_t(dosSeek(fileHandle(state.hdxHandle), 0, SeekOrigin::End) / helpformat::HDX_RECORD_SIZE));
}

TEST(KeyFilter, AFullIndexListsAsManyAsTheListHolds) {
    HelpPc pc;
    pc.run([&] {
        openPair(pc, fullIndexTopics());
        EXPECT_EQ(filterKeys("w"), viewer::MATCH_LIST_ENTRIES);
        EXPECT_EQ(uint16_t(viewer::matchList()[0]), 1);
        EXPECT_EQ(uint16_t(viewer::matchList()[viewer::MATCH_LIST_ENTRIES - 1]), viewer::MATCH_LIST_ENTRIES);
        // W1 as a start, then W01..., W21... holding a 1 further on.
        EXPECT_EQ(filterKeys("w1"), viewer::MATCH_LIST_ENTRIES);
        EXPECT_EQ(uint16_t(viewer::matchList()[0]), 10001);
    });
}

TEST(KeyFilter, SearchesLeaveBothFilesWhereTheyStood) {
    HelpPc pc;
    pc.run([&] {
        openPair(pc, readingTopics());
        const PopupState& state = popupState();
        const int help = fileHandle(state.helpHandle);
        const int hdx = fileHandle(state.hdxHandle);
        dosSeek(help, 123, SeekOrigin::Start);
        dosSeek(hdx, 56, SeekOrigin::Start);
        EXPECT_EQ(filterKeys("strl"), 4);
        EXPECT_EQ(searchTopicsText("o_nonblock"), 1);
        EXPECT_TRUE(keyLeadsElsewhere("read", 0));
        EXPECT_FALSE(keyLeadsElsewhere("open", 0)) << "the topic's own key";
        EXPECT_FALSE(keyLeadsElsewhere("nothing", 0));
        EXPECT_EQ(dosSeek(help, 0, SeekOrigin::Current), 123);
        EXPECT_EQ(dosSeek(hdx, 0, SeekOrigin::Current), 56);
    });
}

TEST(TextSearch, ListsATopicByTheKeyItsHeadingNames) {
    HelpPc pc;
    pc.run([&] {
        openPair(pc, readingTopics());
        // OPEN and CREAT lead to the topic headed open(2); CREAT comes first
        // in the index.
        ASSERT_EQ(searchTopicsText("possibly"), 1);
        EXPECT_EQ(uint16_t(viewer::matchList()[0]), 3);
        // Every topic holds a 0, one record each, in the order of the file:
        // OPEN, READ, CLOSE, STRLEN, STRLCPY, XSTRL, STARLING.
        ASSERT_EQ(searchTopicsText("0"), 7);
        std::vector<int> listed;
        for (int i = 0; i < 7; i++) listed.push_back(uint16_t(viewer::matchList()[i]));
        EXPECT_EQ(listed, (std::vector<int>{3, 4, 1, 7, 6, 8, 5}));
    });
}

}  // namespace
