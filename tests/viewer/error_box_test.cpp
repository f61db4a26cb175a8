/*
 * Calls errorBox for a range of message numbers and checks what it draws, where it leaves the
 * cursor and that nothing remains of it. The call waits for a key, so the box can only be looked
 * at while it runs: a step queued beforehand copies the box, then presses Esc to let the call
 * return. The copy is judged afterwards, and the screen and cursor are compared with those saved
 * before the call.
 */
#include "viewer/error_box.h"

#include <cstring>

#include "tests/support/keys.h"
#include "tests/support/screen_fixture.h"
#include "viewer/frame.h"
#include "viewer/screen_area.h"

using namespace platform;
using namespace viewer;

namespace {

using ErrorBoxTest = ScreenTest;

// What the queued step saw of the box, kept until errorBox has returned.
struct BoxSeen {
    std::vector<std::string> rows;  // rows 10 to 14, columns 28 to 53
    std::vector<uint8_t> attributes;
    uint16_t cursor = 0;
};

TEST_F(ErrorBoxTest, ShowsTheMessageUntilAKeyThenPutsTheScreenBack) {
    struct Case {
        int number;
        bool overWindow;
        const char* shown;
    };
    // Numbers 0 and 8 have no text of their own here and must show the same one as
    // ERROR_REPORT_FAULT.
    const Case cases[] = {
        {ERROR_OPEN_HELP, false, "OPEN of help failed"},
        {ERROR_OPEN_HELP, true, "OPEN of help failed"},
        {ERROR_FILE_FAILURE, false, "File failure"},
        {ERROR_INDEX_SEEK_FAILED, false, "Read error on index"},
        {ERROR_INDEX_READ_FAILED, false, "Seek/Index failure"},
        {ERROR_REPORT_FAULT, false, "REPORT THIS FAULT"},
        {ERROR_CREATE_TMP, false, "Create TMP failed"},
        {ERROR_WRITE_TMP, true, "Write TMP failed"},
        {0, false, "REPORT THIS FAULT"},
        {8, true, "REPORT THIS FAULT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.number << (c.overWindow ? " over the window" : ""));
        fillScreen();
        setCursor(20, 5);
        if (c.overWindow) {
            frameWindow(screenPos(2, 2), screenPos(12, 77), frameSpec(3, 0x2E), windowSaveArea());
            clearInterior(screenPos(2, 2), screenPos(12, 77));
            putText(10, 4, TEST_TEXT_COLOUR, "a line of the topic under the box");
            setCursor(9, 30);
        }
        std::vector<uint8_t> before = screenBytes();
        uint16_t cursorBefore = cursorWord();

        BoxSeen seen;
        // Has to be queued before errorBox is called, as the test gets no other turn until the key
        // arrives.
        pc.events.steps.push_back([&] {
            for (uint8_t row = 10; row <= 14; row++) {
                seen.rows.push_back(textAt(row, 28, 53));
                for (uint8_t column = 28; column <= 53; column++) seen.attributes.push_back(attrAt(row, column));
            }
            seen.cursor = cursorWord();
            pressChord("Esc");
        });
        errorBox(c.number);

        // The box is 24 columns wide inside its frame; one blank on each side leaves 22 for the
        // message.
        std::string message = std::string(c.shown) + std::string(22 - strlen(c.shown), ' ');
        const std::vector<std::string> frame = {
            "\xC9" + std::string(24, '\xCD') + "\xBB",
            "\xBA" + std::string(24, ' ') + "\xBA",
            "\xBA " + message + " \xBA",
            "\xBA" + std::string(24, ' ') + "\xBA",
            "\xC8" + std::string(24, '\xCD') + "\xBC",
        };
        EXPECT_EQ(seen.rows, frame);
        ASSERT_EQ(seen.attributes.size(), 5u * 26u);
        for (size_t i = 0; i < seen.attributes.size(); i++) {
            // The attributes were collected row by row, 26 to a row: index 25 is the top right
            // corner and 26 the left edge of the second row.
            size_t row = i / 26, column = i % 26;
            bool onFrame = row == 0 || row == 4 || column == 0 || column == 25;
            EXPECT_EQ(seen.attributes[i], onFrame ? 0x0F : TEST_TEXT_COLOUR) << "box cell " << row << "," << column;
        }
        // The text starts in column 30, after the frame and one blank, and the cursor stands just
        // past it: "File failure" has 12 characters, so column 42.
        EXPECT_EQ(seen.cursor, screenPos(12, uint8_t(30 + strlen(c.shown))));

        EXPECT_EQ(screenBytes(), before);
        EXPECT_EQ(cursorWord(), cursorBefore);
        // Equal head and tail mean an empty keyboard buffer, so the box has used up the Esc.
        EXPECT_EQ(peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD), peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL));
        // The window goes only now, because the comparison above needs it still on the screen.
        if (c.overWindow) restoreWindow(screenPos(2, 2), screenPos(12, 77), windowSaveArea());
    }
}

}  // namespace
