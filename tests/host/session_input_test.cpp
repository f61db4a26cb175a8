// Input as the session hands it on: everything read in one go goes to the
// program in order, up to the hot key, whose window takes the keys after it;
// text typed faster than the program takes it arrives whole.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_files.h"
#include "tests/support/session_harness.h"
#include "tests/support/temp_folder.h"

using namespace session_test;

namespace {
constexpr std::string_view PROMPT = "dz$ ";
constexpr std::string_view PRINTF_TOPIC = "PRINTF  formatted output";

bool popupShown(const SessionHarness& h) { return h.screenText().find("Corvane help system") != std::string::npos; }

// Every printable character (the hot key's letters and shifted ones among
// them), Tab and line ends, in lines that differ.
std::string mixedText(size_t size) {
    std::string text;
    for (size_t line = 0; text.size() < size; line++) {
        for (int i = 0; i < 70; i++) text += char(0x20 + (line * 7 + size_t(i) * 13) % 95);
        text += line % 3 ? "\r" : "\t\r";
    }
    return text;
}

TEST(SessionInput, OneWriteAroundTheHotKeyKeepsItsOrder) {
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    // In one write: text for bash, the hot key, and a key for the window.
    std::string word(290, 'w');
    h.type("echo " + word + " AbC printf" + std::string(xterm::SHIFT_F1) + "\x1b[B");
    ASSERT_TRUE(h.waitForText(PRINTF_TOPIC)) << h.screenText();
    h.type(xterm::ESC);
    ASSERT_TRUE(h.waitFor([&] { return !popupShown(h); })) << h.screenText();
    h.type(" end\r");
    ASSERT_TRUE(h.waitForText("AbC printf end")) << h.screenText();
    EXPECT_NE(h.screenText().find("\n" + word.substr(0, 70)), std::string::npos) << h.screenText();
}

// More than the pty holds at once, none of it bracketed: the program gets
// every byte in order and the hot key never fires.
TEST(SessionInput, AnUnbracketedPasteArrivesWholeAndInOrder) {
    TempFolder folder;
    SessionHarness h({});
    ASSERT_TRUE(h.waitForText(PROMPT)) << h.screenText();
    std::filesystem::path file = folder / "pasted";
    // READY on a row of its own is the echo's output, not the typed line.
    h.type("stty -echo; echo READY; cat > " + file.string() + "\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("READY") >= 0; })) << h.screenText();
    std::string text = mixedText(size_t{256} * 1024);
    h.type(text);
    std::string expected = text;
    for (char& c : expected)
        if (c == '\r') c = '\n';
    ASSERT_TRUE(h.waitFor([&] { return std::filesystem::file_size(file) >= expected.size(); }, 20000ms))
        << std::filesystem::file_size(file) << " of " << expected.size();
    h.type("\x04stty echo; echo DONE\r");
    ASSERT_TRUE(h.waitFor([&] { return h.rowEqualTo("DONE") >= 0; })) << h.screenText();
    EXPECT_TRUE(readHostFile(file) == expected) << "the pasted text arrived changed";
    EXPECT_FALSE(popupShown(h));
}

}  // namespace
