// The bound on the model's answers that wait for the pty: whole answers
// up to it, none past it, and keys queued before them never touched.
#include <gtest/gtest.h>

#include "host/session/pty_queue.h"

namespace {

using host::PTY_ANSWERS_LIMIT;

TEST(PtyQueue, AnswersPastTheBoundAreDroppedWholeAndNothingElseIs) {
    const std::string da = "\x1b[?1;2c";
    const std::string decrqss = "\x1bP1$r0m\x1b\\";
    struct Case {
        const char* what;
        std::string waiting;  // already queued: keys, or answers
        std::string answers;
        std::string queuedAfter;  // what follows `waiting` afterwards
    } cases[] = {
        {"room for all", "keys", da + da, da + da},
        {"the bound reached exactly", std::string(PTY_ANSWERS_LIMIT - 2 * da.size(), 'k'), da + da, da + da},
        {"one byte short: the last answer goes", std::string(PTY_ANSWERS_LIMIT - 2 * da.size() + 1, 'k'), da + da, da},
        {"an answer holding Esc is never cut inside",
         std::string(PTY_ANSWERS_LIMIT - da.size() - decrqss.size() + 2, 'k'), da + decrqss, da},
        {"past the bound with keys alone: no answer", std::string(PTY_ANSWERS_LIMIT + 10, 'k'), da, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string toPty = c.waiting;
        host::queueAnswers(toPty, c.answers);
        EXPECT_EQ(toPty, c.waiting + c.queuedAfter);
    }
}

}  // namespace
