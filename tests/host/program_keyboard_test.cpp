// The kitty keyboard flags a hosted program pushes, pops, sets and asks
// for, as the screen model keeps them: a stack for each screen, as kitty
// keeps them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/program_keyboard.h"
#include "host/screen/screen_model.h"

namespace {

using namespace host;

struct FlagsCase {
    const char* name;
    std::vector<std::string> writes;
    int flags;  // in force on the screen shown afterwards
};

TEST(ProgramKeyboard, FlagsAsKittyKeepsThem) {
    const FlagsCase cases[] = {
        {"none asked for", {""}, 0},
        {"push", {"\x1b[>1u"}, 1},
        {"push without flags", {"\x1b[>3u\x1b[>u"}, 0},
        {"pop comes back to the last push", {"\x1b[>3u\x1b[>5u\x1b[<u"}, 3},
        {"pop of two", {"\x1b[>3u\x1b[>5u\x1b[>7u\x1b[<2u"}, 3},
        {"pop past the bottom resets", {"\x1b[>3u\x1b[<5u"}, 0},
        {"set replaces", {"\x1b[>1u\x1b[=10u"}, 10},
        {"set adds", {"\x1b[>1u\x1b[=8;2u"}, 9},
        {"set takes away", {"\x1b[>11u\x1b[=2;3u"}, 9},
        {"set with nothing pushed", {"\x1b[=5u"}, 5},
        {"a pop that empties the stack resets what was set", {"\x1b[=5u\x1b[>1u\x1b[<u"}, 5},
        {"unknown flags are not kept", {"\x1b[>255u"}, 31},
        {"split between writes", {"\x1b[", ">", "7", "u"}, 7},
        {"the alternate screen has its own", {"\x1b[>1u\x1b[?1049h"}, 0},
        {"pushed on the alternate screen", {"\x1b[>1u\x1b[?1049h\x1b[>15u"}, 15},
        {"main screen's come back", {"\x1b[>1u\x1b[?1049h\x1b[>15u\x1b[?1049l"}, 1},
        {"popped on the alternate screen only", {"\x1b[>1u\x1b[?1049h\x1b[>15u\x1b[<u\x1b[<u\x1b[?1049l"}, 1},
        {"hard reset", {"\x1b[>1u\x1b[?1049h\x1b[>15u\033c"}, 0},
        {"cancelled by CAN", {"\x1b[>1\x18u"}, 0},
        {"ESC starts a new sequence", {"\x1b[>1\x1b[>2u"}, 2},
        {"a control inside leaves it open", {"\x1b[>\n3u"}, 3},
        {"sub-parameters are no request", {"\x1b[>1:2u"}, 0},
        {"intermediates are no request", {"\x1b[>1 u"}, 0},
        {"ESC cuts a title short", {"\x1b]2;a\x1b[>1u"}, 1},
        {"other sequences pass", {"\x1b[>1u\x1b[5u\x1b[?u\x1b[>c"}, 1},
    };
    for (const FlagsCase& c : cases) {
        ScreenModel model(4, 20);
        for (const std::string& w : c.writes) model.write(w);
        EXPECT_EQ(model.modes().kittyFlags, c.flags) << c.name;
    }
}

TEST(ProgramKeyboard, TheStackIsBoundedAndDropsTheOldest) {
    ScreenModel model(4, 20);
    for (int i = 1; i <= KITTY_STACK_MAX + 4; i++) model.write("\x1b[>" + std::to_string(i % 32) + "u");
    model.write("\x1b[<" + std::to_string(KITTY_STACK_MAX - 1) + "u");
    EXPECT_EQ(model.modes().kittyFlags, 5);  // the fifth push is now the oldest
    model.write("\x1b[<u");
    EXPECT_EQ(model.modes().kittyFlags, 0);
}

// The answer comes in the order the program asked, before the device
// attributes it sends after the query to learn whether it was understood.
TEST(ProgramKeyboard, TheQueryIsAnsweredInOrder) {
    ScreenModel model(4, 20);
    model.write("\x1b[?u\x1b[c");
    std::string first = model.takeReplies();
    ASSERT_TRUE(first.starts_with("\x1b[?0u\x1b[?")) << first;
    model.write("\x1b[>9u\x1b[c\x1b[?1049h\x1b[?u\x1b[?1049l\x1b[?u");
    std::string second = model.takeReplies();
    std::string da = first.substr(5);
    EXPECT_EQ(second, da + "\x1b[?0u\x1b[?9u");
}

// libvterm's parser goes on with a sequence a resize came in the middle
// of, as a terminal's does: the request it carries is carried out too.
TEST(ProgramKeyboard, ARequestSplitByAResizeIsCarriedOut) {
    ScreenModel model(4, 20);
    model.write("\x1b[>");
    model.resize(5, 20);
    model.write("1u");
    EXPECT_EQ(model.modes().kittyFlags, 1);
}

}  // namespace
