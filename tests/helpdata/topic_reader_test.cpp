/*
 * Scrolls help topics through a window of seven lines kept in a ring, and checks the lines shown
 * and the positions of the files behind them. withTopic writes and opens the Help file, opens the
 * window and hands a TopicView to the test; start fills the window, then down and up press the
 * line keys. A line that leaves the top goes to a temporary file and comes back from there on the
 * way up, so that file's position tells how many lines lie above the window. The state is shared
 * through popupState(), and start has to come before the first down or up.
 */
#include "helpdata/topic_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "helpdata/popup_driver.h"
#include "helpdata/popup_state.h"
#include "platform/dos.h"
#include "platform/scan_codes.h"
#include "tests/support/help_pc.h"
#include "tests/support/temp_folder.h"
#include "viewer/key_loop.h"
#include "viewer/window.h"

using namespace platform;
using namespace helpformat;
using namespace helpdata;
using namespace viewer;

namespace {

constexpr int WINDOW_LINES = 7;

std::string lines(const std::vector<std::string>& texts) {
    std::string out;
    for (const auto& t : texts) out += t + "\r\n";
    return out;
}

// The reader as the viewer drives it, on an open window: a topic's first
// fill as Home gives it, and the key loop's own line down and line up, from
// the text area's bottom and top rows so that each one moves the text.
struct TopicView {
    int help = -1;

    void start(int32_t offset, int endRule) {
        popupState().topicStart = uint32_t(offset);
        popupState().topicEndRule = uint8_t(endRule);
        topicHome();
    }
    // Whether the key moved the text: the ring's top slot changed.
    bool down() {
        viewerState().cursorRow = textBottomRow();
        return movesText([] { lineDown(SCAN_DOWN); });
    }
    bool up() {
        viewerState().cursorRow = textTopRow();
        return movesText([] { lineUp(SCAN_UP); });
    }
    // One line down or up moves ringTop by one of seven slots, so it cannot land on its old value
    // and a plain comparison is enough.
    static bool movesText(const std::function<void()>& key) {
        const uint8_t top = popupState().ringTop;
        key();
        return popupState().ringTop != top;
    }
    // The window's texts, top row first, as drawn: a heading marker
    // "%%WORD" shows as " WORD ".
    std::vector<std::string> window() const {
        std::vector<std::string> rows;
        for (int i = 0; i < WINDOW_LINES; i++) {
            // Slots are numbered from 1. With ringTop at 6 the loop visits 6, 7, 1, 2, 3, 4 and 5.
            rows.push_back(ringSlot((popupState().ringTop - 1 + i) % WINDOW_LINES + 1).text);
        }
        return rows;
    }
    // The seven slots, byte for byte, in window order.
    std::string slotBytes() const {
        // Whole slots are compared, so rawLength and the bytes behind the text's NUL count too,
        // which window() would not show.
        std::string bytes;
        for (int i = 0; i < WINDOW_LINES; i++) {
            const TopicLine& line = ringSlot((popupState().ringTop - 1 + i) % WINDOW_LINES + 1);
            bytes.append(reinterpret_cast<const char*>(&line), sizeof line);
        }
        return bytes;
    }
    int32_t helpPosition() const { return dosSeek(help, 0, SeekOrigin::Current); }
    int32_t tmpPosition() const { return dosSeek(fileHandle(popupState().tmpHandle), 0, SeekOrigin::Current); }
};

// Runs `body` with the Help file `help` open as the topic view's file.
void withTopic(HelpPc& pc, const std::string& help, const std::function<void(TopicView&)>& body) {
    pc.writeFile("HELP.HLP", help);
    pc.run([&] {
        TopicView view;
        view.help = openOnC("HELP.HLP");
        // DOS keeps handles 0 to 4 for its standard devices, so a file opened here gets 5 or more.
        // A failed open stops at this line and the body does not run.
        ASSERT_GT(view.help, 4);
        popupState().helpHandle = uint16_t(view.help);
        popupState().windowTopLeft = windowTopLeftFor(0);
        popupState().windowBottomRight = windowBottomRightFor(0);
        openWindow();
        body(view);
    });
}

std::vector<std::string> numbered(const std::string& stem, int from, int count) {
    std::vector<std::string> out;
    for (int i = from; i < from + count; i++) out.push_back(stem + std::to_string(i));
    return out;
}

// The reader drops the line feed but keeps the carriage return. Rows without one are pieces cut
// from a longer line, or lines that a NUL ends early.
std::vector<std::string> withCr(std::vector<std::string> texts) {
    for (auto& t : texts) t += "\r";
    return texts;
}

TEST(TopicReader, ShortTopicFillsTheWindowAndStopsAtTheNextBoundary) {
    // The heading TWO lies within the first seven lines, and the first fill shows it like any
    // other line. A heading ends the topic when a line down meets it: the first down brings in
    // "two d", the second finds THREE, leaves the window as it was and puts the Help file back to
    // the start of that heading.
    const auto text =
        lines({"%%ONE", "one a", "one b", "%%TWO", "two a", "two b", "two c", "two d", "%%THREE", "three a"});
    HelpPc pc;
    withTopic(pc, text, [&](TopicView& view) {
        view.start(0, 0);
        EXPECT_EQ(view.window(), withCr({" ONE ", "one a", "one b", " TWO ", "two a", "two b", "two c"}));
        EXPECT_TRUE(view.down());
        EXPECT_FALSE(view.down());
        EXPECT_EQ(view.window(), withCr({"one a", "one b", " TWO ", "two a", "two b", "two c", "two d"}));
        EXPECT_EQ(popupState().topicEnded, 1);
        EXPECT_EQ(view.helpPosition(), int32_t(text.find("%%THREE")));
        EXPECT_EQ(view.tmpPosition(), TOPIC_LINE_SIZE);
        EXPECT_FALSE(view.down());  // the latch holds
    });
}

TEST(TopicReader, TwentyLinesDownAndUpGiveTheFirstWindowBack) {
    auto body = numbered("line ", 1, 40);
    body.insert(body.begin(), "%%LONG");
    body.push_back("%%NEXT");
    HelpPc pc;
    withTopic(pc, lines(body), [&](TopicView& view) {
        view.start(0, 0);
        const std::string first = view.slotBytes();
        const int32_t firstPosition = view.helpPosition();
        for (int i = 1; i <= 20; i++) {
            ASSERT_TRUE(view.down()) << "down " << i;
            EXPECT_EQ(view.window().front(), body[size_t(i)] + "\r");
            EXPECT_EQ(view.tmpPosition(), i * TOPIC_LINE_SIZE);
        }
        for (int i = 19; i >= 0; i--) {
            ASSERT_TRUE(view.up()) << "up to " << i;
            EXPECT_EQ(view.window().front(), (i == 0 ? " LONG " : body[size_t(i)]) + "\r");
            EXPECT_EQ(view.window().back(), body[size_t(i + 6)] + "\r");
        }
        EXPECT_FALSE(view.up());
        EXPECT_EQ(view.slotBytes(), first);
        EXPECT_EQ(view.tmpPosition(), 0);
        EXPECT_EQ(view.helpPosition(), firstPosition);
    });
    // Going up moves the file's position back but does not shorten the file, so the twenty lines
    // written on the way down are still there.
    EXPECT_EQ(std::filesystem::file_size(findFileNoCase(pc.driveC, "cvnhv4.tmp")), 20u * TOPIC_LINE_SIZE);
}

TEST(TopicReader, NulInALineAndAStrayByteAtTheEnd) {
    // The explicit length of 7 keeps the bytes behind the NUL in the string. The reader must step
    // over all seven, or the next row would show "cd" instead of "l1".
    std::string text = lines({"%%T"}) + std::string("ab\0cd\r\n", 7) + lines(numbered("l", 1, 7)) + "\x1A";
    HelpPc pc;
    withTopic(pc, text, [&](TopicView& view) {
        view.start(0, 0);
        EXPECT_EQ(view.window()[1], "ab");
        EXPECT_EQ(view.window()[2], "l1\r");
        ASSERT_TRUE(view.down());
        ASSERT_TRUE(view.down());
        const auto last = view.window();
        EXPECT_EQ(last.back(), "l7\r");
        EXPECT_FALSE(view.down());
        // The single byte 0x1A does not become a line; the file stays in front of it.
        EXPECT_EQ(view.helpPosition(), int32_t(text.size()) - 1);
        // The failed down has latched the end of the topic. Going up must release the latch, or
        // the next down could not bring l7 back.
        ASSERT_TRUE(view.up());
        EXPECT_EQ(view.window().front(), "ab");
        ASSERT_TRUE(view.down());
        EXPECT_EQ(view.window(), last);
    });
}

TEST(TopicReader, EndRules) {
    struct Case {
        const char* name;
        std::string eighth;
        int endRule;
        std::string shown;  // as the window shows the eighth line; empty: not shown
    } cases[] = {
        {"rule 1: a marker anywhere ends the topic", "see %%PUTS", 1, ""},
        {"rule 0: a marker inside the line is text", "see %%PUTS", 0, "see  PUTS "},
        {"rule 0: a marker at the start ends it", "%%PUTS", 0, ""},
        {"a '_' in column 69 is never a boundary", "%%X" + std::string(66, ' ') + "_", 0,
         " X" + std::string(67, ' ') + "_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The heading and l1 to l6 fill the seven rows, so the first down meets the eighth line.
        // If that line ends the topic, l6, which is body[6], stays at the bottom. A marker that is
        // shown keeps its length: "%%X" becomes an X between two spaces, which is why 66 spaces
        // turn into 67.
        auto body = numbered("l", 1, 6);
        body.insert(body.begin(), "%%TOPIC");
        body.push_back(c.eighth);
        body.push_back("after");
        HelpPc pc;
        withTopic(pc, lines(body), [&](TopicView& view) {
            view.start(0, c.endRule);
            EXPECT_EQ(view.down(), !c.shown.empty());
            EXPECT_EQ(view.window().back(), (c.shown.empty() ? body[6] : c.shown) + "\r");
        });
    }
}

TEST(TopicReader, LinesBeyondTheLimitsArePiecedWithoutOverrun) {
    const std::string longLine(200, 'x');
    std::string runs = "a";
    for (int i = 0; i < 3; i++) runs += "\xFF\x7F";  // 381 spaces from 7 bytes
    runs += "b";
    auto body = std::vector<std::string>{"%%T", longLine, runs};
    auto tail = numbered("l", 1, 8);
    body.insert(body.end(), tail.begin(), tail.end());
    HelpPc pc;
    withTopic(pc, lines(body), [&](TopicView& view) {
        view.start(0, 0);
        const std::string spaces(TOPIC_LINE_MAX_TEXT, ' ');
        // The 200 characters come as 76, 76 and 48. The "a" stands alone because the run of 127
        // spaces behind it does not fit on the same line, and each run is then a piece of its own,
        // cut to the longest text a slot takes. The third run is still unread, so the Help file
        // stands there after the first fill.
        const std::vector<std::string> pieces = {
            " T \r", std::string(76, 'x'), std::string(76, 'x'), std::string(48, 'x') + "\r", "a", spaces, spaces,
        };
        EXPECT_EQ(view.window(), pieces);
        for (int i = 0; i < WINDOW_LINES; i++) {
            const TopicLine& line = ringSlot(i + 1);
            EXPECT_LE(strnlen(line.text, sizeof line.text), size_t(TOPIC_LINE_MAX_TEXT));
            EXPECT_GE(line.rawLength, 1);
            EXPECT_LE(line.rawLength, TOPIC_LINE_MAX_RAW);
        }
        const std::string first = view.slotBytes();
        // Seventeen lines and pieces in a window of seven make ten downs, and the same number of
        // ups must lead back to the first window.
        int downs = 0;
        while (view.down()) downs++;
        EXPECT_EQ(view.window().back(), "l8\r");
        while (view.up()) downs--;
        EXPECT_EQ(downs, 0);
        EXPECT_EQ(view.slotBytes(), first);
        EXPECT_EQ(view.helpPosition(), int32_t(lines(body).find("\xFF\x7F"
                                                                "b")));
    });
}

TEST(TopicReader, TmpFileCannotBeCreatedThenNotWritten) {
    HelpPc pc;
    // A folder of the same name keeps the file from being created.
    std::filesystem::create_directory(pc.driveC / "cvnhv4.tmp");
    pc.answerErrorBoxes(2);
    withTopic(pc, lines(numbered("l", 1, 12)), [&](TopicView& view) {
        view.start(0, 0);
        const auto first = view.window();
        const int32_t position = view.helpPosition();
        EXPECT_FALSE(view.down());
        EXPECT_EQ(view.window(), first);
        EXPECT_EQ(view.helpPosition(), position);
        EXPECT_EQ(fileHandle(popupState().tmpHandle), -1);
        EXPECT_FALSE(view.down());  // topicEnded holds: no second box
        // Home clears the latch, so the next down tries again. The handle is still -1 and creation
        // is not repeated, which is why the second box speaks of writing.
        view.start(0, 0);           // Home
        EXPECT_FALSE(view.down());
        EXPECT_EQ(view.window(), first);
    });
    ASSERT_EQ(pc.errorBoxes.size(), 2u);
    EXPECT_NE(pc.errorBoxes[0].find("Create TMP failed"), std::string::npos);
    EXPECT_NE(pc.errorBoxes[1].find("Write TMP failed"), std::string::npos);
}

TEST(TopicReader, ShortWriteToTheTmpFile) {
    HelpPc pc;
    pc.answerErrorBoxes(1);
    int writes = 0;
    pc.spy.intercept = [&](Regs& regs) {
        // The count goes up for writes of one topic line alone, and the first of them passes
        // through. From the second on the call reports 30 bytes with the carry clear, as DOS does
        // on a full disk, so the reader has to compare the count and cannot rely on the carry.
        if (regs.ah() != 0x40 || regs.cx != TOPIC_LINE_SIZE || ++writes < 2) return false;
        regs.ax = 30;
        regs.setCarry(false);
        return true;
    };
    withTopic(pc, lines(numbered("l", 1, 12)), [&](TopicView& view) {
        view.start(0, 0);
        EXPECT_TRUE(view.down());
        const auto shown = view.window();
        const int32_t position = view.helpPosition();
        EXPECT_FALSE(view.down());
        EXPECT_EQ(view.window(), shown);
        EXPECT_EQ(view.helpPosition(), position);
        EXPECT_EQ(popupState().topicEnded, 1);
    });
    ASSERT_EQ(pc.errorBoxes.size(), 1u);
    EXPECT_NE(pc.errorBoxes[0].find("Write TMP failed"), std::string::npos);
}

TEST(TopicReader, TmpNameHoldingALinkDoesNotWriteThroughIt) {
    HelpPc pc;
    const TempFolder outside;
    { std::ofstream(outside / "precious") << "keep me"; }
    // The temporary name leads to a file outside the drive. Creating the file must replace the
    // link itself, leaving the target's text alone and a plain file of one line in its place.
    std::filesystem::create_symlink(outside / "precious", pc.driveC / "cvnhv4.tmp");
    withTopic(pc, lines(numbered("l", 1, 12)), [&](TopicView& view) {
        view.start(0, 0);
        EXPECT_TRUE(view.down());
    });
    std::ifstream in(outside / "precious");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
    const auto tmp = pc.driveC / "cvnhv4.tmp";
    EXPECT_FALSE(std::filesystem::is_symlink(tmp));
    EXPECT_EQ(std::filesystem::file_size(tmp), TOPIC_LINE_SIZE);
}

}  // namespace
