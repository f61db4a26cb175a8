#include "platform/plain_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

TEST(PlainText, LineEndsBecomeLineFeedsAcrossWrites) {
    struct Case {
        std::vector<std::string> writes;
        std::string expected;  // the writes' text, then what the flush gives
    };
    const Case cases[] = {
        {{"a\r\nb\r\n"}, "a\nb\n"}, {{"a\r", "\nb"}, "a\nb"},  // a line end split between writes
        {{"a\r", "b"}, "a\rb"},                                // a carriage return of its own
        {{"a\r\r\n"}, "a\r\n"},     {{"\n\x07x"}, "\n\x07x"},  // other bytes as they are
        {{"a\r"}, "a\r"},                                      // held to the end, then flushed
        {{"\r", "", "\n"}, "\n"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& w : c.writes) shown += "[" + w + "]";
        SCOPED_TRACE(shown);
        PlainText plain;
        std::string out;
        for (const std::string& w : c.writes) out += toPlainText(plain, w);
        out += flushPlainText(plain);
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(flushPlainText(plain), "");
    }
}

}  // namespace
