// Key events to the PC keyboard's scan codes, the hot key reaching the
// resident program through them, and which hot keys a terminal can report.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/keys/key_decode.h"
#include "host/keys/key_scan.h"
#include "platform/bios.h"
#include "tests/support/bios_pc.h"
#include "tests/support/keys.h"
#include "tests/support/resident_pc.h"

namespace {

using namespace host;

std::string hexList(const std::vector<uint8_t>& codes) {
    std::string out;
    for (uint8_t code : codes) {
        // Two digits, a space and the terminating NUL fill the four bytes exactly. The space
        // follows the last code too, so expected strings end in one.
        char text[4];
        std::snprintf(text, sizeof text, "%02X ", code);
        out += text;
    }
    return out;
}

KeyEvent key(Key k, uint8_t mods, KeyAction action = KeyAction::Press) { return {k, mods, action, {}}; }

struct ScanCase {
    KeyEvent key;
    std::string codes;
};

// With no releases to wait for, one press gives the whole stroke: modifiers down, key down, key
// up, modifiers up. An up code is the down code plus 0x80, so Shift+F1 is 2A 3B BB AA. Grey keys
// carry E0 before both codes, as in E0 4B E0 CB for Left, and the keypad's Left does not. Keys
// without a PC code give nothing.
TEST(KeyScan, WithoutReleasesEachKeyIsLetGoAtOnce) {
    // clang-format off
    const ScanCase cases[] = {
        {key(Key::F1, MOD_SHIFT), "2A 3B BB AA "},
        {key(Key::A, MOD_SHIFT), "2A 1E 9E AA "},
        {key(Key::A, MOD_CTRL), "1D 1E 9E 9D "},
        {key(Key::Delete, MOD_CTRL | MOD_ALT), "1D 38 E0 53 E0 D3 9D B8 "},
        {key(Key::Left, MOD_ALT), "38 E0 4B E0 CB B8 "},
        {key(Key::Right, MOD_ALT), "38 E0 4D E0 CD B8 "},
        {key(Key::KpLeft, MOD_ALT), "38 4B CB B8 "},
        {key(Key::Kp4, MOD_NUM_LOCK), "4B CB "},
        {key(Key::PageDown, 0), "E0 51 E0 D1 "},
        {key(Key::F4, MOD_ALT), "38 3E BE B8 "},
        {key(Key::Enter, 0), "1C 9C "},
        {key(Key::F11, 0), "57 D7 "},
        {key(Key::Kp5, MOD_NUM_LOCK), "4C CC "},
        {key(Key::KpMultiply, 0), "37 B7 "},
        {key(Key::Up, MOD_SHIFT), "2A E0 48 E0 C8 AA "},
        {key(Key::LeftSuper, 0), ""},
        {{Key::Text, 0, KeyAction::Press, "\xc3\xa9"}, ""},
    };
    // clang-format on
    for (const ScanCase& c : cases) {
        PcKeyboard keyboard;
        EXPECT_EQ(hexList(scanCodesFor(keyboard, c.key)), c.codes) << describe({InputKind::Key, c.key, {}, {}});
        // After the stroke nothing may still count as held, or a later release would send codes
        // for keys already up.
        EXPECT_EQ(hexList(releaseAllKeys(keyboard)), "") << describe({InputKind::Key, c.key, {}, {}});
    }
}

// Here a key stays down until its own release event. The modifier bits of each event are compared
// with what is held, and the difference is sent first: X without Ctrl after Ctrl+C gives 9D, the
// missed release, and then 2D. A modifier seen only in the bits is pressed as the left one.
TEST(KeyScan, WithReleasesShiftKeysFollowEachEvent) {
    struct Sequence {
        const char* name;
        // The steps share one keyboard and depend on their order: F1 gives only 3B because the
        // step before it already put Shift down.
        std::vector<ScanCase> steps;
    };
    // clang-format off
    const Sequence sequences[] = {
        {"left Shift with F1",
         {{key(Key::LeftShift, MOD_SHIFT), "2A "},
          {key(Key::F1, MOD_SHIFT), "3B "},
          {key(Key::F1, MOD_SHIFT, KeyAction::Release), "BB "},
          {key(Key::LeftShift, 0, KeyAction::Release), "AA "}}},
        {"right Shift with F1",
         {{key(Key::RightShift, MOD_SHIFT), "36 "},
          {key(Key::F1, MOD_SHIFT), "3B "},
          {key(Key::F1, MOD_SHIFT, KeyAction::Release), "BB "},
          {key(Key::RightShift, 0, KeyAction::Release), "B6 "}}},
        {"both Shift keys, the left let go first",
         {{key(Key::LeftShift, MOD_SHIFT), "2A "},
          {key(Key::RightShift, MOD_SHIFT), "36 "},
          {key(Key::LeftShift, MOD_SHIFT, KeyAction::Release), "AA "},
          {key(Key::RightShift, 0, KeyAction::Release), "B6 "}}},
        {"a key repeating",
         {{key(Key::A, 0), "1E "}, {key(Key::A, 0, KeyAction::Repeat), "1E "}, {key(Key::A, 0, KeyAction::Release), "9E "}}},
        {"Ctrl held from before, let go unseen",
         {{key(Key::C, MOD_CTRL), "1D 2E "},
          {key(Key::C, MOD_CTRL, KeyAction::Release), "AE "},
          {key(Key::X, 0), "9D 2D "}}},
        {"Shift without its own event is the left one",
         {{key(Key::A, MOD_SHIFT), "2A 1E "}, {key(Key::A, MOD_SHIFT, KeyAction::Release), "9E "}, {key(Key::B, 0), "AA 30 "}}},
        {"Alt pressed on its own, then Alt+F4",
         {{key(Key::RightAlt, MOD_ALT), "38 "}, {key(Key::F4, MOD_ALT), "3E "}}},
        {"Alt+Left repeating, then let go",
         {{key(Key::Left, MOD_ALT), "38 E0 4B "},
          {key(Key::Left, MOD_ALT, KeyAction::Repeat), "E0 4B "},
          {key(Key::Left, MOD_ALT, KeyAction::Release), "E0 CB "},
          {key(Key::LeftAlt, 0, KeyAction::Release), "B8 "}}},
    };
    // clang-format on
    for (const Sequence& s : sequences) {
        PcKeyboard keyboard;
        // Must be set before the first event; otherwise F1 would be let go in the same call that
        // presses it.
        keyboard.releasesReported = true;
        for (const ScanCase& step : s.steps) {
            EXPECT_EQ(hexList(scanCodesFor(keyboard, step.key)), step.codes)
                << s.name << ": " << describe({InputKind::Key, step.key, {}, {}});
        }
    }
}

TEST(KeyScan, FocusLossLetsGoOfEverything) {
    PcKeyboard keyboard;
    keyboard.releasesReported = true;
    scanCodesFor(keyboard, key(Key::LeftShift, MOD_SHIFT));
    scanCodesFor(keyboard, key(Key::LeftCtrl, MOD_SHIFT | MOD_CTRL));
    scanCodesFor(keyboard, key(Key::A, MOD_SHIFT | MOD_CTRL));
    // The last key pressed is let go first: A, then Ctrl, then Shift.
    EXPECT_EQ(hexList(releaseAllKeys(keyboard)), "9E 9D AA ");
    // The first call also cleared the record of held keys, so a second one has nothing to send.
    EXPECT_EQ(hexList(releaseAllKeys(keyboard)), "");
    // A grey key is let go after E0, the keypad's key of the same code without.
    scanCodesFor(keyboard, key(Key::Right, 0));
    scanCodesFor(keyboard, key(Key::KpUp, 0));
    EXPECT_EQ(hexList(releaseAllKeys(keyboard)), "C8 E0 CD ");
}

// The code comes without its E0 prefix, so Up, KpUp and Kp8 all give 0x48, and telling grey keys
// from the keypad's is left to scanCodesFor. Zero means the key has no code here, as for Text,
// Menu and Pause.
TEST(KeyScan, ScanCodesOfKeys) {
    // clang-format off
    const std::pair<Key, uint8_t> cases[] = {
        {Key::A, 0x1E},      {Key::M, 0x32},        {Key::Digit0, 0x0B}, {Key::Backquote, 0x29}, {Key::Space, 0x39},
        {Key::F1, 0x3B},     {Key::F10, 0x44},      {Key::F11, 0x57},    {Key::F12, 0x58},       {Key::Up, 0x48},
        {Key::KpUp, 0x48},   {Key::Kp8, 0x48},      {Key::Kp5, 0x4C},    {Key::KpBegin, 0x4C},   {Key::KpEnter, 0x1C},
        {Key::KpSubtract, 0x4A}, {Key::KpAdd, 0x4E}, {Key::RightCtrl, 0x1D}, {Key::RightAlt, 0x38},
        {Key::RightShift, 0x36}, {Key::CapsLock, 0x3A}, {Key::Text, 0},   {Key::Menu, 0},         {Key::Pause, 0},
    };
    // clang-format on
    for (const auto& [k, code] : cases) EXPECT_EQ(scanCodeOf(k), code) << keyName(k);
}

// The default hot key, either Shift with F1, reaching the resident program
// from the bytes each kind of terminal sends.
struct HotKeyPath {
    const char* name;
    // Sets the decoder's protocol and also whether key releases are reported.
    bool kitty;
    // Each string is decoded in a call of its own, in order, as separate reads from the terminal
    // would be.
    std::vector<std::string> reads;
    // In these cases 0x0011 accepts either Shift and 0x0001 only the right one; 0x0019 asks for
    // Alt as well.
    uint16_t shiftMask;
    // Zero stands for a hot key made of shift keys alone.
    uint16_t scanCode;
    bool request;
    std::vector<uint16_t> left;  // keystrokes left in the BIOS buffer
};

// Runs the whole way from terminal bytes through key events and scan codes to the resident
// program. A hot key is taken out of the keyboard buffer, while a near miss stays in it:
// Ctrl+Shift+F1 does not match a mask of Shift alone, so it makes no request and leaves the
// keystroke 0x5E00.
TEST(KeyScan, HotKeyFromTerminalBytes) {
    // clang-format off
    const HotKeyPath paths[] = {
        {"xterm Shift+F1", false, {"\x1b[1;2P"}, 0x0011, 0x3B, true, {}},
        {"Linux console Shift+F1", false, {"\x1b[25~"}, 0x0011, 0x3B, true, {}},
        {"xterm Ctrl+Shift+F1", false, {"\x1b[1;6P"}, 0x0011, 0x3B, false, {0x5E00}},
        {"xterm F1 alone", false, {"\x1bOP"}, 0x0011, 0x3B, false, {0x3B00}},
        {"kitty left Shift+F1",
         true,
         {"\x1b[57441;2u", "\x1b[1;2P", "\x1b[1;2:3P", "\x1b[57441;1:3u"},
         0x0011,
         0x3B,
         true,
         {}},
        {"kitty right Shift+F1",
         true,
         {"\x1b[57447;2u", "\x1b[1;2P", "\x1b[1;2:3P", "\x1b[57447;1:3u"},
         0x0011,
         0x3B,
         true,
         {}},
        {"kitty right Shift alone, hot key Right Shift",
         true,
         {"\x1b[57447;2u", "\x1b[57447;1:3u"},
         0x0001,
         0x00,
         true,
         {}},
        {"kitty left Shift alone, hot key Right Shift", true, {"\x1b[57441;2u", "\x1b[57441;1:3u"}, 0x0001, 0x00, false, {}},
        {"xterm Alt+Shift+letter", false, {"\x1b" "C"}, 0x0019, 0x2E, true, {}},
    };
    // clang-format on
    for (const HotKeyPath& p : paths) {
        SCOPED_TRACE(p.name);
        ResidentPc tsr;
        // The hot key has to be in place before install() below, which is what makes the program
        // resident with it.
        tsr.patch.hotKey.shiftMask = p.shiftMask;
        tsr.patch.hotKey.scanCode = p.scanCode;
        ASSERT_TRUE(tsr.install().resident);
        KeyDecoder decoder;
        decoder.kitty = p.kitty;
        // Decoder and keyboard live across all reads of a path, so the Shift pressed by the first
        // kitty read is still down when F1 arrives in the second.
        PcKeyboard keyboard;
        keyboard.releasesReported = p.kitty;
        std::vector<uint8_t> codes;
        for (const std::string& read : p.reads) {
            std::vector<InputEvent> events;
            decodeInput(decoder, read, Clock::time_point{}, events);
            for (const InputEvent& e : events) {
                std::vector<uint8_t> more = scanCodesFor(keyboard, e.key);
                codes.insert(codes.end(), more.begin(), more.end());
            }
        }
        // The lambda takes its own copy of the codes, so the step does not depend on when play()
        // runs it.
        tsr.step([codes] { deliverScanCodes(codes); });
        tsr.play();
        EXPECT_EQ(tsr.kernel().popupPending, p.request ? 1 : 0) << hexList(codes);
        EXPECT_EQ(bufferedKeys(), p.left) << hexList(codes);
        // The low four bits are right Shift, left Shift, Ctrl and Alt. A down code without its up
        // code would leave one of them set.
        EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS) & 0x0F, 0) << "shift keys left held";
    }
}

// The grey keys reach the program's INT 16h function 00h as an enhanced
// keyboard's BIOS gives them, Alt with each included; the keypad's keys, when
// the terminal tells them apart, as the keypad's.
TEST(KeyScan, GreyKeysFromTerminalBytes) {
    // A keystroke has the scan code in its high byte and the character in its low byte, which is 0
    // for these keys. Shift+Left gives the same 0x4B00 as Left, whereas Ctrl and Alt have codes of
    // their own, 0x7300 and 0x9B00.
    const struct {
        const char* name;
        bool kitty;
        const char* read;
        // An int, so that -1 lies outside the 16-bit keystrokes, some of which have their top bit
        // set.
        int keystroke;  // -1: none
    } cases[] = {
        {"xterm Alt+Left", false, "\x1b[1;3D", 0x9B00},
        {"xterm Alt+Right", false, "\x1b[1;3C", 0x9D00},
        {"xterm Alt+Up", false, "\x1b[1;3A", 0x9800},
        {"xterm Alt+Down", false, "\x1b[1;3B", 0xA000},
        {"xterm Alt+Home", false, "\x1b[1;3H", 0x9700},
        {"xterm Alt+End", false, "\x1b[1;3F", 0x9F00},
        {"xterm Alt+PgUp", false, "\x1b[5;3~", 0x9900},
        {"xterm Alt+PgDn", false, "\x1b[6;3~", 0xA100},
        {"xterm Alt+Insert", false, "\x1b[2;3~", 0xA200},
        {"xterm Alt+Delete", false, "\x1b[3;3~", 0xA300},
        {"xterm Left", false, "\x1b[D", 0x4B00},
        {"xterm Shift+Left", false, "\x1b[1;2D", 0x4B00},
        {"xterm Ctrl+Left", false, "\x1b[1;5D", 0x7300},
        {"kitty Alt+Left", true, "\x1b[1;3D", 0x9B00},
        {"kitty Alt with the keypad's Left", true, "\x1b[57417;3u", -1},
        {"kitty the keypad's Left", true, "\x1b[57417u", 0x4B00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BiosPc pc;
        KeyDecoder decoder;
        decoder.kitty = c.kitty;
        // releasesReported keeps its default even in the kitty cases, because each case sends a
        // single press and no release event follows to let the key go.
        PcKeyboard keyboard;
        std::vector<InputEvent> events;
        decodeInput(decoder, c.read, Clock::time_point{}, events);
        ASSERT_EQ(events.size(), 1u);
        deliverScanCodes(scanCodesFor(keyboard, events[0].key));
        // The interrupts have to be delivered before the buffer is looked at, since handling them
        // is what turns scan codes into keystrokes.
        deliverIrqs();
        // Function 00h waits for a key when the buffer is empty, so the case with no keystroke
        // looks at the buffer instead of reading from it.
        if (c.keystroke < 0) {
            EXPECT_TRUE(bufferedKeys().empty());
        } else {
            EXPECT_EQ(biosReadKey(), c.keystroke);
        }
        EXPECT_EQ(biosShiftFlags(), 0);
    }
}

// The answer depends on what the terminal's bytes can tell. Xterm does not say which Shift is held
// and it is taken as the left one, so mask 0x0002 with F1 is reported but 0x0001 needs the right
// Shift. A scan code of zero needs bare shift keys, and that answer comes before the one about the
// right Shift, as 0x0003 with 0x00 shows. Ctrl+Shift+A arrives as Ctrl+A, hence as another key.
// With kitty's protocol the same hot keys are reported.
TEST(KeyScan, WhichHotKeysATerminalCanReport) {
    struct ReachCase {
        uint16_t shiftMask, scanCode;
        bool kitty;
        TerminalFamily family;
        HotKeyReach reach;
    };
    const auto xterm = TerminalFamily::Xterm, rxvt = TerminalFamily::Rxvt;
    // clang-format off
    const ReachCase cases[] = {
        {0x0011, 0x3B, false, xterm, HotKeyReach::Reported},
        {0x0011, 0x54, false, xterm, HotKeyReach::Reported},  // as installation converts it
        {0x0002, 0x3B, false, xterm, HotKeyReach::Reported},
        {0x000C, 0x41, false, xterm, HotKeyReach::Reported},
        {0x0001, 0x3B, false, xterm, HotKeyReach::NeedsRightShift},
        {0x0003, 0x3B, false, xterm, HotKeyReach::NeedsRightShift},
        {0x0003, 0x00, false, xterm, HotKeyReach::NeedsBareShiftKeys},
        {0x0001, 0x00, false, xterm, HotKeyReach::NeedsBareShiftKeys},
        {0x0004, 0x1E, false, xterm, HotKeyReach::Reported},
        {0x000C, 0x1E, false, xterm, HotKeyReach::Reported},
        {0x0019, 0x1E, false, xterm, HotKeyReach::Reported},
        {0x0015, 0x1E, false, xterm, HotKeyReach::SentAsAnotherKey},
        {0x0004, 0x17, false, xterm, HotKeyReach::SentAsAnotherKey},  // Ctrl+I is Tab
        {0x0004, 0x32, false, xterm, HotKeyReach::SentAsAnotherKey},  // Ctrl+M is Enter
        {0x0011, 0x3B, false, rxvt, HotKeyReach::SentAsAnotherKey},
        {0x0011, 0x3C, false, rxvt, HotKeyReach::SentAsAnotherKey},
        {0x0011, 0x3D, false, rxvt, HotKeyReach::Reported},
        {0x0015, 0x3B, false, rxvt, HotKeyReach::Reported},
        {0x0003, 0x00, true, xterm, HotKeyReach::Reported},
        {0x0001, 0x3B, true, xterm, HotKeyReach::Reported},
        {0x0015, 0x1E, true, xterm, HotKeyReach::Reported},
    };
    // clang-format on
    for (const ReachCase& c : cases) {
        // Compared as int so that a failure prints plain numbers for the two enum values.
        EXPECT_EQ(int(hotKeyReach({c.shiftMask, c.scanCode}, c.kitty, c.family)), int(c.reach))
            << std::hex << c.shiftMask << "/" << c.scanCode << (c.kitty ? " kitty" : "")
            << (c.family == rxvt ? " rxvt" : "");
    }
    // A hot key that can be reported needs no notice; the other results must each give some text,
    // kept to a single line.
    EXPECT_EQ(hotKeyNotice(HotKeyReach::Reported), "");
    for (HotKeyReach reach :
         {HotKeyReach::NeedsBareShiftKeys, HotKeyReach::NeedsRightShift, HotKeyReach::SentAsAnotherKey}) {
        std::string notice = hotKeyNotice(reach);
        EXPECT_FALSE(notice.empty());
        EXPECT_EQ(notice.find('\n'), std::string::npos);
    }
}

}  // namespace
