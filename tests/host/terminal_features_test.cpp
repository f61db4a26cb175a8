// What the session sends a terminal is what that terminal can show: styled
// underlines only where it is known to draw them, concealed text as blanks
// where it has no conceal.
#include <gtest/gtest.h>

#include <string>

#include "host/session/terminal_features.h"

namespace {

TEST(TerminalFeatures, ByTermAndTheKittyAnswer) {
    const struct {
        const char* term;
        bool kitty;
        bool styledUnderlines;
        bool conceal;
    } cases[] = {
        {"xterm-256color", false, false, true},  {"xterm-256color", true, true, true},
        {"xterm-kitty", false, true, true},      {"tmux-256color", false, true, true},
        {"screen-256color", false, false, true}, {"foot-extra", false, true, true},
        {"linux", false, false, false},          {"", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.term) + (c.kitty ? " with kitty" : ""));
        host::OuterFeatures f = host::outerFeaturesFor(c.term, c.kitty);
        EXPECT_EQ(f.styledUnderlines, c.styledUnderlines);
        EXPECT_EQ(f.conceal, c.conceal);
    }
}

}  // namespace
