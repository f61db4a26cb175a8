/*
 * Follows keys from the bytes of port 60h through the keyboard interrupt into the BIOS's shift
 * flags and key buffer, and out again through INT 16h. A keystroke is one word, the scan code in
 * the high byte and the character in the low one. Tests either press keys and call deliverIrqs(),
 * or queue steps in pc.events that run while the BIOS looks or waits for a key. Once those steps
 * are used up, a further wait throws EventsExhausted.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"
#include "tests/support/bios_pc.h"
#include "tests/support/keys.h"

using namespace platform;

namespace {
// Codes are compared as four hex digits so that a failure prints them in the form the tables use.
std::string hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

// An unknown name fails the test without stopping it, and the -1 then goes on as the byte 0xFF.
uint8_t scan(const std::string& name) {
    int code = scanCodeForName(name);
    if (code < 0) ADD_FAILURE() << "no key named " << name;
    return uint8_t(code);
}

// A chord (chordCodes) pressed and released, and the keyboard interrupts
// it raises handled.
void chord(const std::string& keys) {
    pressChord(keys);
    deliverIrqs();
}

// Port 60h bytes as they stand, prefixes among them.
void send(const std::vector<uint8_t>& codes) {
    // Nothing is handled here: the caller has to run deliverIrqs() once the whole sequence is
    // queued.
    for (uint8_t code : codes) sendKeyboardByte(code);
}

// The code is an int because all 16 bits can belong to a keystroke, which leaves -1 free to mean
// none.
struct KeyCase {
    const char* chord;
    int ax;  // -1: no keystroke
};

TEST(BiosKeyboard, KeystrokeCodes) {
    // When several shift keys are held, Alt wins over Ctrl and Ctrl over Shift: ctrl+alt+F7 gives
    // Alt's 0x6E00, and ctrl+lshift+F1 gives Ctrl's 0x5E00. Caps Lock and Shift cancel out on a
    // letter, and Caps Lock leaves digits alone. Num Lock turns the keypad's Home into '7'
    // (0x4737), and Shift turns it back. A low byte of 0xE0 marks a grey key, but with Alt the low
    // byte is 0.
    const KeyCase cases[] = {
        {"a", 0x1E61},
        {"lshift+a", 0x1E41},
        {"rshift+z", 0x2C5A},
        {"ctrl+a", 0x1E01},
        {"ctrl+z", 0x2C1A},
        {"alt+a", 0x1E00},
        {"ctrl+alt+a", 0x1E00},
        {"1", 0x0231},
        {"lshift+1", 0x0221},
        {"ctrl+2", 0x0300},
        {"ctrl+1", -1},
        {"alt+0", 0x8100},
        {"lshift+/", 0x353F},
        {"'", 0x2827},
        {"rshift+`", 0x297E},
        {"ctrl+[", 0x1A1B},
        {"lshift+\\", 0x2B7C},
        {"Enter", 0x1C0D},
        {"ctrl+Enter", 0x1C0A},
        {"Esc", 0x011B},
        {"Backspace", 0x0E08},
        {"Tab", 0x0F09},
        {"lshift+Tab", 0x0F00},
        {"Space", 0x3920},
        {"Home", 0x4700},
        {"Up", 0x4800},
        {"PgUp", 0x4900},
        {"Left", 0x4B00},
        {"Right", 0x4D00},
        {"End", 0x4F00},
        {"Down", 0x5000},
        {"PgDn", 0x5100},
        {"Ins", 0x5200},
        {"Del", 0x5300},
        {"ctrl+PgDn", 0x7600},
        {"F1", 0x3B00},
        {"F10", 0x4400},
        {"lshift+F1", 0x5400},
        {"rshift+F1", 0x5400},
        {"ctrl+F10", 0x6700},
        {"alt+F7", 0x6E00},
        {"ctrl+lshift+F1", 0x5E00},
        {"ctrl+alt+F7", 0x6E00},
        {"alt+lshift+F2", 0x6900},
        {"capslock+a", 0x1E41},
        {"capslock+lshift+a", 0x1E61},
        {"capslock+1", 0x0231},
        {"numlock+Home", 0x4737},
        {"numlock+lshift+Home", 0x4700},
        {"lshift", -1},
        // The grey keys, after E0: Shift and Num Lock leave them alone.
        {"greyLeft", 0x4BE0},
        {"lshift+greyRight", 0x4DE0},
        {"numlock+greyHome", 0x47E0},
        {"ctrl+greyLeft", 0x73E0},
        {"ctrl+greyUp", 0x8DE0},
        {"ctrl+greyDel", 0x93E0},
        {"alt+greyHome", 0x9700},
        {"alt+greyUp", 0x9800},
        {"alt+greyPgUp", 0x9900},
        {"alt+greyLeft", 0x9B00},
        {"alt+greyRight", 0x9D00},
        {"alt+greyEnd", 0x9F00},
        {"alt+greyDown", 0xA000},
        {"alt+greyPgDn", 0xA100},
        {"alt+greyIns", 0xA200},
        {"ctrl+alt+greyDel", 0xA300},
        {"alt+Left", -1},       // the keypad's Left, which gives nothing with Alt
        {"greyEnter", 0x1C0D},  // the keypad's Enter: other keys ignore the prefix
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.chord);
        // Each case needs a new machine: capslock+a, for one, leaves Caps Lock on, which would
        // change the letters after it.
        BiosPc pc;
        chord(c.chord);
        std::vector<uint16_t> keys = bufferedKeys();
        if (c.ax < 0) {
            EXPECT_TRUE(keys.empty()) << hex(keys.empty() ? 0 : keys[0]);
        } else {
            // This has to be an ASSERT, since the next line reads the first element and must not
            // do so on an empty list.
            ASSERT_EQ(keys.size(), 1u);
            EXPECT_EQ(hex(keys[0]), hex(uint16_t(c.ax)));
        }
    }
}

// Functions 00h and 01h give a grey key as the keypad's key (AL 0), 10h and
// 11h as stored; the enhanced keyboard's Alt codes reach both.
TEST(BiosKeyboard, OlderFunctionsReadGreyKeysAsTheKeypads) {
    const struct {
        const char* chord;
        uint16_t older, enhanced;
    } cases[] = {
        {"greyLeft", 0x4B00, 0x4BE0},     {"Left", 0x4B00, 0x4B00},          {"ctrl+greyRight", 0x7400, 0x74E0},
        {"alt+greyLeft", 0x9B00, 0x9B00}, {"alt+greyRight", 0x9D00, 0x9D00}, {"a", 0x1E61, 0x1E61},
    };
    // The zero flag set means that no key is waiting. That holds for 01h and 11h only, so the
    // result is ignored for 00h and 10h.
    const auto call = [](uint8_t function, uint16_t& ax) {
        Regs regs;
        regs.setAh(function);
        raiseInterrupt(0x16, regs);
        ax = regs.ax;
        return !regs.zero();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chord);
        BiosPc pc;
        // The chord is typed twice because there are two reads to feed. 01h and 11h only look, so
        // both see the first keystroke; 00h then takes that one and 10h takes the second.
        chord(c.chord);
        chord(c.chord);
        uint16_t ax = 0;
        EXPECT_TRUE(call(0x01, ax));
        EXPECT_EQ(hex(ax), hex(c.older));
        EXPECT_TRUE(call(0x11, ax));
        EXPECT_EQ(hex(ax), hex(c.enhanced));
        call(0x00, ax);
        EXPECT_EQ(hex(ax), hex(c.older));
        call(0x10, ax);
        EXPECT_EQ(hex(ax), hex(c.enhanced));
        EXPECT_TRUE(bufferedKeys().empty());
    }
}

TEST(BiosKeyboard, PrefixCountsForTheNextCodeOnly) {
    BiosPc pc;
    // The enhanced bit alone: no E0 prefix is pending. The same check at the end shows that used
    // prefixes leave nothing behind.
    EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS3), KBD3_ENHANCED);
    pressKey(scan("lshift"));
    // With Shift held a keyboard wraps a grey key in Shift's codes after E0:
    // the Shift key stays held all the while.
    send({0xE0, 0xAA, 0xE0, 0x4B});
    deliverIrqs();
    EXPECT_EQ(biosShiftFlags(), KBD_LEFT_SHIFT);
    // The grey key is released, then Shift's press code follows under a prefix, which again must
    // not touch the flags.
    send({0xE0, 0xCB, 0xE0, 0x2A});
    pressKey(scan("Left"));  // then the keypad's Left, without the prefix
    deliverIrqs();
    // The prefixed Left is stored with 0xE0. The plain one is a keypad key with the real Shift
    // held, so it types '4' (0x34).
    EXPECT_EQ(bufferedKeys(), (std::vector<uint16_t>{0x4BE0, 0x4B34}));
    EXPECT_EQ(biosShiftFlags(), KBD_LEFT_SHIFT);
    EXPECT_EQ(peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS3), KBD3_ENHANCED);
}

TEST(BiosKeyboard, GreyInsertTogglesInsertOncePerPress) {
    BiosPc pc;
    send({0xE0, 0x52, 0xE0, 0x52});  // the key repeating
    deliverIrqs();
    EXPECT_EQ(biosShiftFlags() & KBD_INSERT, KBD_INSERT);
    // The release must arrive before the next press counts as a new one; chord() then delivers
    // both.
    send({0xE0, 0xD2});
    chord("greyIns");
    EXPECT_EQ(biosShiftFlags() & KBD_INSERT, 0);
}

// The flags add up from step to step: right Shift is 1, left Shift 2, Ctrl 4 and Alt 8. With both
// Shifts down they are 3; releasing the left one leaves 1, Ctrl makes it 5 and Alt 0x0D. Letting
// go of one Shift must not clear the other's bit.
TEST(BiosKeyboard, ShiftFlagsKeepEachKeyApart) {
    BiosPc pc;
    const struct {
        const char* key;
        bool press;
        uint8_t flags;
    } steps[] = {
        {"lshift", true, 0x02}, {"rshift", true, 0x03},  {"lshift", false, 0x01}, {"ctrl", true, 0x05},
        {"alt", true, 0x0D},    {"rshift", false, 0x0C}, {"ctrl", false, 0x08},   {"alt", false, 0x00},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.press ? "press " : "release ") + step.key);
        if (step.press) {
            pressKey(scan(step.key));
        } else {
            releaseKey(scan(step.key));
        }
        EXPECT_EQ(biosShiftFlags(), step.flags);
    }
}

// Bit 0x40 is Caps Lock. A second press code without a release between is the key repeating and
// must not switch the lock back off.
TEST(BiosKeyboard, LockKeysToggleOncePerPress) {
    BiosPc pc;
    pressKey(scan("capslock"));
    pressKey(scan("capslock"));  // the key repeating
    EXPECT_EQ(biosShiftFlags() & 0x40, 0x40);
    releaseKey(scan("capslock"));
    chord("capslock");
    EXPECT_EQ(biosShiftFlags() & 0x40, 0);
}

TEST(BiosKeyboard, FullBufferDropsTheKeystroke) {
    BiosPc pc;
    // The ring has 16 words but holds 15 keystrokes, because a full ring would otherwise look like
    // an empty one, with head equal to tail. The 'p' is therefore lost, and the keys already
    // stored stay as they were.
    const std::string letters = "abcdefghijklmnop";  // one more than the buffer holds
    for (char c : letters) chord(std::string(1, c));
    std::string read;
    for (int i = 0; i < 15; i++) read += char(biosReadKey() & 0xFF);
    EXPECT_EQ(read, "abcdefghijklmno");
    EXPECT_TRUE(bufferedKeys().empty());
    // With 15 keys stored and read, this one takes the ring's last word, so the tail must wrap to
    // the start.
    chord("q");  // the ring goes on past its end
    EXPECT_EQ(biosReadKey(), 0x1071);
}

TEST(BiosKeyboard, KeyWaitingAdvancesOnceThenAnswers) {
    BiosPc pc;
    pc.events.steps.push_back([] { chord("x"); });
    pc.events.steps.push_back([] {});
    uint16_t key = 0;
    EXPECT_TRUE(biosKeyWaiting(&key));
    EXPECT_EQ(key, 0x2D78);
    EXPECT_TRUE(biosKeyWaiting(&key));  // still there: 01h does not take it
    // The second question was answered from the buffer, so it used up no step.
    EXPECT_EQ(pc.events.steps.size(), 1u);
    EXPECT_EQ(biosReadKey(), 0x2D78);
    // With the buffer empty again, the question runs the remaining step. The one after it finds no
    // step left and throws.
    EXPECT_FALSE(biosKeyWaiting());  // the step brought nothing
    EXPECT_THROW(biosKeyWaiting(), EventsExhausted);
}

TEST(BiosKeyboard, ReadKeyWaitsThroughOtherEvents) {
    BiosPc pc;
    // The first step brings ticks but no key, so the read has to go on to the second; the ticks
    // are still counted on the way.
    pc.events.steps.push_back([] { queueTicks(2); });
    pc.events.steps.push_back([] { pressKey(scan("y")); });
    EXPECT_EQ(biosReadKey(), 0x1579);
    EXPECT_EQ(peekDword(BDA_SEGMENT, BDA_TICK_COUNT), 2u);
    EXPECT_THROW(biosReadKey(), EventsExhausted);
}

TEST(BiosKeyboard, KeyPressedWithInterruptsOffArrivesWhenEnabled) {
    BiosPc pc;
    disableInterrupts();
    pressKey(scan("a"));
    // With interrupts off this handles nothing, but the key is not lost: enabling them brings it
    // in without another call to deliverIrqs().
    deliverIrqs();
    EXPECT_TRUE(bufferedKeys().empty());
    enableInterrupts();
    EXPECT_EQ(bufferedKeys(), std::vector<uint16_t>{0x1E61});

    disableInterrupts();
    pressKey(scan("b"));
    uint16_t key = 0;
    // The 'b' comes in during this call, yet the answer is 'a', the oldest key, which has not been
    // taken.
    EXPECT_TRUE(biosKeyWaiting(&key));  // INT 16h enables interrupts first
    EXPECT_EQ(key, 0x1E61);
    EXPECT_EQ(bufferedKeys().size(), 2u);
    EXPECT_FALSE(machine().interruptsEnabled);  // the caller's flag is back
}

TEST(BiosKeyboard, KeyboardInterruptReadsPortAndEndsInterrupt) {
    BiosPc pc;
    pressKey(scan("a"));
    deliverIrqs();
    // The whole log is compared, so the handler may touch no other port, and the end-of-interrupt
    // command must come after the read.
    const std::vector<PortAccess> expected = {{PORT_KEYBOARD_DATA, 0x1E, false}, {PORT_PIC_COMMAND, PIC_EOI, true}};
    EXPECT_EQ(pc.m.portLog, expected);
}

// Names are matched without regard to case, and a key can be named by the character on it. A
// character that needs Shift gives two codes with 0x2A first, so that pressing them in order types
// it: 'Q' is 0x2A, 0x10. A character that no key types gives an empty list.
TEST(BiosKeyboard, KeyNamesAndCharacters) {
    EXPECT_EQ(scanCodeForName("PGDN"), 0x51);
    EXPECT_EQ(scanCodeForName("f10"), 0x44);
    EXPECT_EQ(scanCodeForName("A"), 0x1E);
    EXPECT_EQ(scanCodeForName("rshift"), 0x36);
    EXPECT_EQ(scanCodeForName(";"), 0x27);
    EXPECT_EQ(scanCodeForName("F11"), -1);
    EXPECT_EQ(scanCodeForName(""), -1);
    EXPECT_EQ(keysForCharacter('q'), std::vector<uint8_t>{0x10});
    EXPECT_EQ(keysForCharacter('Q'), (std::vector<uint8_t>{0x2A, 0x10}));
    EXPECT_EQ(keysForCharacter('7'), std::vector<uint8_t>{0x08});
    EXPECT_EQ(keysForCharacter('?'), (std::vector<uint8_t>{0x2A, 0x35}));
    EXPECT_EQ(keysForCharacter(' '), std::vector<uint8_t>{0x39});
    EXPECT_EQ(keysForCharacter('\n'), std::vector<uint8_t>{0x1C});
    EXPECT_TRUE(keysForCharacter('\x01').empty());
}

// Typing every printable character with its keys gives it back.
TEST(BiosKeyboard, KeysForCharacterTypeTheCharacter) {
    for (int c = 0x20; c < 0x7F; c++) {
        SCOPED_TRACE(std::string(1, char(c)));
        BiosPc pc;
        // The codes come back in the order they must go down, Shift first, which is what
        // pressChord() relies on to type a capital.
        std::vector<uint8_t> keys = keysForCharacter(char(c));
        ASSERT_FALSE(keys.empty());
        pressChord(keys);
        EXPECT_EQ(biosReadKey() & 0xFF, c);
    }
}
}  // namespace
