// The guard in front of libvterm: separators past the parameter array's
// limit are left out, whatever else the stream holds stays as it was.
#include "host/csi_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/screen_model.h"

namespace {

using namespace host;

std::string separators(int n) { return std::string(size_t(n), ';'); }

struct GuardCase {
    const char* name;
    // The stream in the pieces it arrives in; a sequence may begin in one and end in another.
    std::vector<std::string> writes;
    std::string expected;
};

TEST(CsiGuard, LeavesOutSeparatorsPastTheLimitOnly) {
    // The separator after 38 and 14 more make 15, the most that get through.
    const std::string sgr15 = "\x1b[38;2" + separators(14) + "1m";
    // A C0 control leaves the count running: after 10 separators and a carriage return, only 5 of
    // the next 10 pass. An Esc starts the count again, and after CAN, an intermediate byte or the
    // final byte separators pass uncounted.
    const GuardCase cases[] = {
        {"text with separators", {"a;b:c;;;;;;;;;;;;;;;;;;;;;"}, "a;b:c;;;;;;;;;;;;;;;;;;;;;"},
        {"a sequence at the limit", {sgr15}, sgr15},
        {"one separator too many", {"\x1b[38;2" + separators(15) + "1m"}, sgr15},
        {"colons count as separators",
         {"\x1b[4" + std::string(20, ':') + "3m"},
         "\x1b[4" + std::string(15, ':') + "3m"},
        {"split anywhere", {"\x1b", "[1" + separators(10), separators(10) + "m;;"}, "\x1b[1" + separators(15) + "m;;"},
        {"after a private leader", {"\x1b[?" + separators(20) + "h"}, "\x1b[?" + separators(15) + "h"},
        {"an Esc inside starts again",
         {"\x1b[" + separators(10) + "\x1b[" + separators(10) + "m"},
         "\x1b[" + separators(10) + "\x1b[" + separators(10) + "m"},
        {"CAN ends the sequence",
         {"\x1b[" + separators(10) + "\x18" + separators(10)},
         "\x1b[" + separators(10) + "\x18" + separators(10)},
        {"a C0 control inside does not",
         {"\x1b[" + separators(10) + "\r" + separators(10) + "m"},
         "\x1b[" + separators(10) + "\r" + separators(5) + "m"},
        {"an intermediate ends the parameters", {"\x1b[1 " + separators(20) + "q"}, "\x1b[1 " + separators(20) + "q"},
        {"the final byte ends it", {"\x1b[1m" + separators(20)}, "\x1b[1m" + separators(20)},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One guard for all writes of a case and a new one for the next, since it carries its
        // place in a sequence from write to write.
        CsiGuard guard;
        std::string out, scratch;
        // The calls share scratch, so each result is appended before the next call can reuse it.
        for (const std::string& w : c.writes) out += guardSequences(guard, w, scratch);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(CsiGuard, AProgramWritingTooManyParametersLeavesTheModelWhole) {
    ScreenModel model(5, 20);
    // The first sequence holds 1 + 40 + 2 = 43 separators. What follows it must still take effect:
    // the paste mode, the x right after rgb, and its colour from 31.
    model.write("\x1b[38;2" + separators(40) + "1;2;3mrgb\x1b[?2004h\x1b[31mx");
    EXPECT_TRUE(model.modes().bracketedPaste);
    EXPECT_EQ(model.cell(0, 3).chars[0], U'x');
    EXPECT_EQ(model.cell(0, 3).style.fg, Color::indexed(1));
}

}  // namespace
