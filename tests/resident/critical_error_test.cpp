// A critical error inside a pop-up: the kernel's box, a retry after every
// key, the screen under the box put back.
#include <gtest/gtest.h>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "resident/kernel_box.h"
#include "tests/support/keys.h"
#include "tests/support/resident_pc.h"

using namespace platform;
using namespace resident;

namespace {

// Puts the kernel's error box and its tone through an emulated PC and checks what they leave in
// video memory and the port log. In the pop-up test, keys, ticks and steps are queued in order and
// play() runs them, so each lambda sees the machine in mid-run and leaves what it saw in locals
// checked afterwards. The other tests call showKernelBox and playTone straight from a small
// registered program.
TEST(CriticalError, BoxRetriesUntilTheDriveIsReady) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    ResidentPc::applicationScreen();
    std::vector<std::string> boxes;
    std::vector<uint8_t> boxAttributes;
    std::string window;
    tsr.key("lshift+F1");
    tsr.step([] { setDriveReady('C', false); });
    tsr.tick();
    for (int retry = 0; retry < 2; retry++) {
        tsr.step([&] {
            std::vector<std::string> rows = screenRows();
            boxes.push_back(rows[11].substr(24) + "|" + rows[12].substr(24));
            boxAttributes.push_back(peekByte(VIDEO_COLOUR_SEGMENT, uint16_t(10 * 160 + 24 * 2 + 1)));
        });
        tsr.key("Enter");
    }
    // Both Enters of the loop retry a drive that is still not ready, so the box is up a third time
    // here, unrecorded; the next Enter is the retry that succeeds.
    tsr.step([] { setDriveReady('C', true); });
    tsr.key("Enter");
    tsr.step([&] { window = ResidentPc::screenText(); });
    tsr.key("Esc");
    tsr.play();

    ASSERT_EQ(boxes.size(), 2u);
    for (const std::string& box : boxes) EXPECT_EQ(box, "     Critical Error|  Press a key to retry.");
    EXPECT_EQ(boxAttributes, (std::vector<uint8_t>{0x40, 0x40}));
    EXPECT_TRUE(windowShows(window, "PRINTF 02")) << window;
    EXPECT_EQ(window.find("Critical Error"), std::string::npos);
}

// The box is laid out for 80 columns in every mode, 40-column ones too.
TEST(KernelBox, MonochromeColourAndFortyColumns) {
    for (uint8_t mode : {uint8_t(3), uint8_t(7), uint8_t(1)}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(mode));
        BootedPc pc;
        setVideoMode(mode);
        uint16_t video = mode == 7 ? VIDEO_MONO_SEGMENT : VIDEO_COLOUR_SEGMENT;
        // Cells side by side differ, and so do cells one row apart, as 80 % 26 is 2, so a box
        // restored out of place shows up in the final comparison.
        for (uint16_t cell = 0; cell < 2000; cell++)
            pokeWord(video, uint16_t(cell * 2), uint16_t(0x1E00 | ('a' + cell % 26)));
        std::vector<uint8_t> before(4000);
        copyFromMemory(before.data(), video, 0, 4000);
        std::string row11(24, '\0');
        uint8_t attribute = 0;
        // Queued before runProgram, which returns only once the box is answered: the step reads
        // the box while it is up, and its Enter ends the wait.
        pc.events.steps.push_back([&] {
            for (uint16_t column = 0; column < 24; column++)
                row11[column] = char(peekByte(video, uint16_t(11 * 160 + (24 + column) * 2)));
            attribute = peekByte(video, uint16_t(13 * 160 + 47 * 2 + 1));
            pressChord("Enter");
        });
        ProgramImage image;
        image.name = "BOX";
        image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
        image.entry = [] { showKernelBox(CRITICAL_ERROR_MESSAGE); };
        registerProgram(image);
        runProgram("BOX", {});
        EXPECT_EQ(row11, "     Critical Error     ");
        EXPECT_EQ(attribute, mode == 7 ? 0x70 : 0x40);
        std::vector<uint8_t> after(4000);
        copyFromMemory(after.data(), video, 0, 4000);
        EXPECT_EQ(after, before);
    }
}

TEST(Alarm, ToneThroughTheTimerPorts) {
    BootedPc pc;
    ProgramImage image;
    image.name = "ALARM";
    image.entry = [] { playTone(200, 1); };
    registerProgram(image);
    machine().portLog.clear();
    runProgram("ALARM", {});
    std::vector<PortAccess> speaker;
    for (const PortAccess& access : machine().portLog)
        if (access.port == 0x42 || access.port == 0x43 || access.port == 0x61) speaker.push_back(access);
    // The value port 0x61 holds is not fixed, so the fourth access, the read, supplies it; with
    // too few accesses 0 stands in and the comparison fails.
    uint8_t kept = speaker.size() > 3 ? speaker[3].value : 0;
    std::vector<PortAccess> expected = {
        {0x43, 0xB6, true},  {0x42, 0xFF, true},
        {0x42, 0x19, true},  // 1331000 / 200 = 6655 = 0x19FF
        {0x61, kept, false}, {0x61, uint8_t(kept | 3), true},
        {0x61, kept, true},
    };
    EXPECT_EQ(speaker, expected);
    std::vector<SpeakerEvent> events = takeSpeakerEvents();
    ASSERT_EQ(events.size(), 1u);
    // Worked out from the divisor written to the timer, not from the 200 asked for; 179.29 loses
    // its fraction.
    EXPECT_EQ(events[0].frequencyHz, 179u);  // 1193182 / 6655
    EXPECT_EQ(events[0].loopTurns, 2801u);
}

}  // namespace
