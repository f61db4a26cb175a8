// The keyboard hook: which key combinations raise a request, and which
// keystrokes it takes out of the BIOS buffer.
#include <gtest/gtest.h>

#include "resident_pc.h"

using namespace platform;

namespace {

// Sets a hot key in tsr.patch, installs the resident program, plays keystrokes to its keyboard
// hook and reads back popupPending and the BIOS buffer. The patch must be filled in before
// install(), which converts the scan code as it stores it. Each table row gets its own PC, so no
// keystroke or request carries over to the next.
struct HotKeyCase {
    const char* name;
    // Bits 1, 2, 4 and 8 are right shift, left shift, Ctrl and Alt, and other shifts held spoil
    // the match: 0x0002 fails with both down. 0x0011 is met by either shift.
    uint16_t shiftMask;
    uint16_t scanCode;
    std::vector<std::string> keys;
    bool request;
    std::vector<uint16_t> left;  // keystrokes still in the buffer
};

// Keystrokes left behind have the scan code in the high byte and the character in the low one:
// 0x1E41 is the A key giving a capital A.
const HotKeyCase HOT_KEY_CASES[] = {
    {"default, left shift + F1", 0x0011, 0x3B, {"lshift", "F1"}, true, {}},
    {"default, right shift + F1", 0x0011, 0x3B, {"rshift", "F1"}, true, {}},
    {"default, ctrl + shift + F1", 0x0011, 0x3B, {"ctrl", "lshift", "F1"}, false, {0x5E00}},
    {"default, F1 alone", 0x0011, 0x3B, {"F1"}, false, {0x3B00}},
    {"left shift + A", 0x0002, 0x1E, {"lshift", "a"}, true, {}},
    {"left shift + A, both shifts held", 0x0002, 0x1E, {"rshift", "lshift", "a"}, false, {0x1E41}},
    {"left shift + A, right shift held", 0x0002, 0x1E, {"rshift", "a"}, false, {0x1E41}},
    {"ctrl + alt + F7", 0x000C, 0x41, {"ctrl", "alt", "F7"}, true, {}},
    {"shift keys alone", 0x0003, 0x00, {"lshift", "rshift"}, true, {}},
    {"shift key alone, a key typed with it", 0x0002, 0x00, {"lshift", "a"}, true, {0x1E41}},
    {"plain F1", 0x0000, 0x3B, {"F1"}, true, {}},
    {"plain F1, shift held", 0x0000, 0x3B, {"lshift", "F1"}, false, {0x5400}},
};

TEST(HotKey, RecognisedByShiftsAndOldestKeystroke) {
    for (const HotKeyCase& c : HOT_KEY_CASES) {
        SCOPED_TRACE(c.name);
        ResidentPc tsr;
        tsr.patch.hotKey.shiftMask = c.shiftMask;
        tsr.patch.hotKey.scanCode = c.scanCode;
        ASSERT_TRUE(tsr.install().resident);
        tsr.keys(c.keys);
        tsr.play();
        EXPECT_EQ(tsr.kernel().popupPending, c.request ? 1 : 0);
        EXPECT_EQ(ResidentPc::bufferedKeys(), c.left);
    }
}

TEST(HotKey, FunctionKeyConvertedAtInstallation) {
    struct Conversion {
        uint16_t shiftMask, scanCode, stored;
    };
    // The BIOS reports F1 as 0x54 with shift, 0x5E with Ctrl and 0x68 with Alt, and Alt wins over
    // Ctrl: F7 under 0x000C is 0x68 + 6 = 0x6E. Other keys, and an empty mask, leave the code
    // alone.
    const Conversion conversions[] = {
        {0x0011, 0x3B, 0x54}, {0x0004, 0x44, 0x67}, {0x0008, 0x3B, 0x68},
        {0x000C, 0x41, 0x6E}, {0x0011, 0x1E, 0x1E}, {0x0000, 0x3B, 0x3B},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(testing::Message() << std::hex << "mask " << c.shiftMask << " key " << c.scanCode);
        ResidentPc tsr;
        tsr.patch.hotKey.shiftMask = c.shiftMask;
        tsr.patch.hotKey.scanCode = c.scanCode;
        ASSERT_TRUE(tsr.install().resident);
        EXPECT_EQ(tsr.residentPatch().hotKey.scanCode, c.stored);
    }
}

// The hook compares the oldest keystroke, here the x, so the shifted F1 behind it stays in the
// buffer as an ordinary key.
TEST(HotKey, TypedAheadKeysHideIt) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    tsr.keys({"x"});
    tsr.keys({"lshift", "F1"});
    tsr.play();
    EXPECT_EQ(tsr.kernel().popupPending, 0);
    EXPECT_EQ(ResidentPc::bufferedKeys(), (std::vector<uint16_t>{0x2D78, 0x5400}));
}

TEST(HotKey, RequestLivesOneTick) {
    ResidentPc tsr;
    ASSERT_TRUE(tsr.install().resident);
    tsr.keys({"lshift", "F1"});
    holdInDos(true);
    tsr.tick();
    tsr.play();
    // DOS stays held until play() has run the queued tick, so the request meets a busy DOS and
    // lapses.
    holdInDos(false);
    EXPECT_EQ(tsr.kernel().popupPending, 0);
}

}  // namespace
