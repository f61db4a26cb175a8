// Key events to the hosted program in the kitty protocol's forms, as kitty
// sends them under the flags the program set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/key_decode.h"
#include "host/keys/key_encode.h"
#include "host/keys/key_table.h"
#include "host/keys/kitty_keyboard.h"
#include "kitty_terminal.h"

namespace {

using namespace host;

constexpr int DISAMBIGUATE = KITTY_DISAMBIGUATE;
constexpr int EVENTS = KITTY_DISAMBIGUATE | KITTY_EVENT_TYPES;
constexpr int ONLY_EVENTS = KITTY_EVENT_TYPES;
constexpr int ALTERNATES = KITTY_DISAMBIGUATE | KITTY_ALTERNATE_KEYS;
constexpr int ALL_KEYS = KITTY_DISAMBIGUATE | KITTY_ALL_KEYS;
constexpr int ALL = KITTY_SESSION_FLAGS;

KeyEvent key(Key k, uint8_t mods, KeyAction action = KeyAction::Press, std::string text = {}) {
    return {k, mods, action, std::move(text)};
}

std::string shown(std::string_view bytes) { return describe({InputKind::Raw, {}, std::string(bytes), {}}); }

std::string encoded(const KeyEvent& e, int flags, bool cursorKeys = false) {
    HostedModes modes;
    modes.applicationCursor = cursorKeys;
    modes.kittyFlags = flags;
    return encodeKey(e, modes);
}

struct KittyCase {
    KeyEvent key;
    int flags;
    std::string bytes;
};

TEST(KittyEncode, AsKittySendsThemUnderTheProgramsFlags) {
    const KittyCase cases[] = {
        // Keys xterm's encodings run together, told apart.
        {key(Key::Enter, MOD_SHIFT), DISAMBIGUATE, "\x1b[13;2u"},
        {key(Key::Enter, MOD_CTRL), DISAMBIGUATE, "\x1b[13;5u"},
        {key(Key::I, MOD_CTRL), DISAMBIGUATE, "\x1b[105;5u"},
        {key(Key::Tab, 0), DISAMBIGUATE, "\t"},
        {key(Key::Tab, MOD_SHIFT), DISAMBIGUATE, "\x1b[9;2u"},
        {key(Key::Esc, 0), DISAMBIGUATE, "\x1b[27u"},
        {key(Key::A, MOD_ALT), DISAMBIGUATE, "\x1b[97;3u"},
        {key(Key::A, MOD_CTRL | MOD_SHIFT), DISAMBIGUATE, "\x1b[97;6u"},
        {key(Key::Space, MOD_CTRL), DISAMBIGUATE, "\x1b[32;5u"},
        {key(Key::Text, MOD_ALT, KeyAction::Press, "\xc3\xa9"), DISAMBIGUATE, "\x1b[233;3u"},
        // Text stays text, Enter and Backspace alone stay as they were.
        {key(Key::A, MOD_SHIFT, KeyAction::Press, "A"), DISAMBIGUATE, "A"},
        {key(Key::A, MOD_CAPS_LOCK, KeyAction::Press, "A"), DISAMBIGUATE, "A"},
        {key(Key::A, MOD_CTRL | MOD_NUM_LOCK), DISAMBIGUATE, "\x1b[97;133u"},
        {key(Key::Up, MOD_CAPS_LOCK), DISAMBIGUATE, "\x1b[1;65A"},
        {key(Key::Enter, 0), DISAMBIGUATE, "\r"},
        {key(Key::Backspace, 0), EVENTS, "\x7f"},
        {key(Key::Backspace, MOD_CTRL), DISAMBIGUATE, "\x1b[127;5u"},
        // Functional keys in their CSI forms; F3 never as a position report.
        {key(Key::Up, 0), DISAMBIGUATE, "\x1b[A"},
        {key(Key::Up, 0), ONLY_EVENTS, "\x1b[A"},
        {key(Key::Up, MOD_CTRL), DISAMBIGUATE, "\x1b[1;5A"},
        {key(Key::F1, 0), DISAMBIGUATE, "\x1b[P"},
        {key(Key::F3, MOD_SHIFT), DISAMBIGUATE, "\x1b[13;2~"},
        {key(Key::F5, MOD_ALT), DISAMBIGUATE, "\x1b[15;3~"},
        {key(Key::PrintScreen, 0), DISAMBIGUATE, "\x1b[57361u"},
        // The keypad apart from the main keys.
        {key(Key::Kp5, 0, KeyAction::Press, "5"), DISAMBIGUATE, "\x1b[57404u"},
        {key(Key::KpEnter, 0), DISAMBIGUATE, "\x1b[57414u"},
        {key(Key::KpHome, 0), DISAMBIGUATE, "\x1b[57423u"},
        {key(Key::KpBegin, 0), DISAMBIGUATE, "\x1b[E"},
        // Event types: repeats and releases, none for Enter, Tab and
        // Backspace unless every key is an escape code.
        {key(Key::Up, 0, KeyAction::Repeat), EVENTS, "\x1b[1;1:2A"},
        {key(Key::Up, MOD_SHIFT, KeyAction::Release), EVENTS, "\x1b[1;2:3A"},
        {key(Key::A, 0, KeyAction::Release), EVENTS, "\x1b[97;1:3u"},
        {key(Key::A, 0, KeyAction::Repeat, "a"), EVENTS, "a"},
        {key(Key::A, 0, KeyAction::Release), ONLY_EVENTS, "\x1b[97;1:3u"},
        {key(Key::A, MOD_CAPS_LOCK, KeyAction::Release), EVENTS, "\x1b[97;1:3u"},
        {key(Key::A, MOD_CTRL), ONLY_EVENTS, "\x01"},
        {key(Key::Esc, 0, KeyAction::Release), EVENTS, "\x1b[27;1:3u"},
        {key(Key::Enter, 0, KeyAction::Release), EVENTS, ""},
        {key(Key::Enter, 0, KeyAction::Release), EVENTS | KITTY_ALL_KEYS, "\x1b[13;1:3u"},
        {key(Key::A, 0, KeyAction::Release), DISAMBIGUATE, ""},
        {key(Key::Up, 0, KeyAction::Repeat), DISAMBIGUATE, "\x1b[A"},
        // Alternate keys: the shifted key where Shift changes the key.
        {key(Key::A, MOD_CTRL | MOD_SHIFT), ALTERNATES, "\x1b[97:65;6u"},
        {key(Key::Equal, MOD_CTRL | MOD_SHIFT), ALTERNATES, "\x1b[61:43;6u"},
        {key(Key::A, MOD_CTRL), ALTERNATES, "\x1b[97;5u"},
        {key(Key::Space, MOD_CTRL | MOD_SHIFT), ALTERNATES, "\x1b[32;6u"},
        // Every key an escape code, bare modifiers too, with the text.
        {key(Key::A, 0, KeyAction::Press, "a"), ALL_KEYS, "\x1b[97u"},
        {key(Key::Enter, 0), ALL_KEYS, "\x1b[13u"},
        {key(Key::LeftShift, MOD_SHIFT), ALL_KEYS, "\x1b[57441;2u"},
        {key(Key::LeftShift, MOD_SHIFT), DISAMBIGUATE, ""},
        {key(Key::A, MOD_SHIFT, KeyAction::Press, "A"), ALL_KEYS | KITTY_TEXT, "\x1b[97;2;65u"},
        {key(Key::A, 0, KeyAction::Press, "a"), ALL_KEYS | KITTY_TEXT, "\x1b[97;;97u"},
        // A chord types nothing: no text, whatever the key's text would be.
        {key(Key::Text, MOD_CTRL, KeyAction::Press, "\xd1\x81"), ALL_KEYS | KITTY_TEXT, "\x1b[1089;5u"},
        {key(Key::A, MOD_SHIFT, KeyAction::Press, "A"), ALL, "\x1b[97:65;2;65u"},
        {key(Key::A, MOD_SHIFT, KeyAction::Release), ALL, "\x1b[97:65;2:3u"},
        {key(Key::Text, 0, KeyAction::Press, "\xc3\xa9"), ALL, "\x1b[233;;233u"},
        {key(Key::A, MOD_CAPS_LOCK, KeyAction::Press, "A"), ALL, "\x1b[97;65;65u"},
        // Text no key is known for, in the private use area where the
        // functional keys' codes lie: key 0.
        {key(Key::Text, 0, KeyAction::Press, "\xee\xad\xae"), ALL, "\x1b[0;;60270u"},
        {key(Key::Text, 0, KeyAction::Press, "\xee\xad\xae"), ALL_KEYS, "\xee\xad\xae"},
        {key(Key::Text, 0, KeyAction::Press, "\xc2\x92"), ALL, "\xc2\x92"},
    };
    for (const KittyCase& c : cases) {
        EXPECT_EQ(shown(encoded(c.key, c.flags)), shown(c.bytes))
            << describe({InputKind::Key, c.key, {}, {}}) << " under flags " << c.flags;
    }
}

// Cursor-key mode gives way to the protocol's CSI forms once the program
// tells keys apart, as in kitty.
TEST(KittyEncode, CursorKeysInTheirCsiFormsUnderCursorKeyMode) {
    EXPECT_EQ(shown(encoded(key(Key::Up, 0), DISAMBIGUATE, true)), shown("\x1b[A"));
    EXPECT_EQ(shown(encoded(key(Key::Up, 0), ONLY_EVENTS, true)), shown("\x1bOA"));
    EXPECT_EQ(shown(encoded(key(Key::Up, 0), 0, true)), shown("\x1bOA"));
}

std::vector<KeyEvent> everyKeyEvent() {
    std::vector<KeyEvent> events;
    for (KeyAction action : {KeyAction::Press, KeyAction::Repeat, KeyAction::Release}) {
        for (int k = int(Key::A); k < KEY_COUNT; k++) {
            for (uint8_t mods = 0; mods < 16; mods++) {
                KeyEvent e = key(Key(k), mods, action);
                const KeyRow* chars = charactersOf(e.key);
                if (chars && action != KeyAction::Release && !(mods & (MOD_CTRL | MOD_ALT | MOD_SUPER)))
                    e.text = std::string(1, (mods & MOD_SHIFT) ? chars->shifted : chars->normal);
                events.push_back(e);
            }
        }
    }
    return events;
}

std::vector<InputEvent> decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    decoder.kitty = true;
    std::vector<InputEvent> events;
    decodeInput(decoder, bytes, Clock::now(), events);
    flushDecoder(decoder, events);
    return events;
}

// From an outer terminal that speaks the protocol nothing is lost: a
// program with the session's own flags reads each event as kitty reported
// it.
TEST(KittyEncode, FromKittyAProgramWithEveryFlagReadsTheEventAsKittyReportedIt) {
    for (const KeyEvent& e : everyKeyEvent()) {
        std::string fromKitty = kitty_terminal::keyBytes(e);
        std::vector<InputEvent> decoded = decodeAll(fromKitty);
        ASSERT_EQ(decoded.size(), 1u) << shown(fromKitty);
        std::string toProgram = encoded(decoded[0].key, ALL);
        std::vector<InputEvent> read = decodeAll(toProgram);
        ASSERT_EQ(read.size(), 1u) << shown(fromKitty) << " sent as " << shown(toProgram);
        EXPECT_EQ(describe(read[0]), describe(decoded[0])) << shown(fromKitty) << " sent as " << shown(toProgram);
    }
}

// The codes of the user's layout reach the program as kitty reported them;
// the key of a US layout goes as the base-layout key where it differs.
TEST(KittyEncode, FromKittyTheCodesOfTheUsersLayout) {
    struct Case {
        std::string fromKitty;
        int flags;
        std::string toProgram;
    };
    const Case cases[] = {
        {"\x1b[1089::99;5u", DISAMBIGUATE, "\x1b[1089;5u"},
        {"\x1b[1089::99;5u", ALTERNATES, "\x1b[1089::99;5u"},
        {"\x1b[1089:1057:99;6u", ALTERNATES, "\x1b[1089:1057:99;6u"},
        {"\x1b[1089:1057:99;2;1057u", ALL, "\x1b[1089:1057:99;2;1057u"},
        {"\x1b[1089::99;;1089u", DISAMBIGUATE, "\xd1\x81"},
        {"\x1b[97:65;6u", ALTERNATES, "\x1b[97:65;6u"},
        {"\x1b[0;;60270u", ALL, "\x1b[0;;60270u"},
        {"\x1b[0;;60270u", DISAMBIGUATE, "\xee\xad\xae"},
        // xterm's modifyOtherKeys says the character typed, not the key.
        {"\x1b[27;6;65~", DISAMBIGUATE, "\x1b[97;6u"},
    };
    for (const Case& c : cases) {
        std::vector<InputEvent> events = decodeAll(c.fromKitty);
        ASSERT_EQ(events.size(), 1u) << shown(c.fromKitty);
        EXPECT_EQ(shown(encoded(events[0].key, c.flags)), shown(c.toProgram))
            << shown(c.fromKitty) << " under flags " << c.flags;
    }
}

// From xterm's encodings a key is sent in the protocol's form as far as its
// bytes tell it: Esc and Alt chords apart from what they ran together with.
TEST(KittyEncode, FromXtermBytesAsFarAsTheyTell) {
    struct Case {
        std::string fromXterm;
        std::string toProgram;
    };
    const Case cases[] = {
        {"\x1b", "\x1b[27u"},
        {"\033a", "\x1b[97;3u"},
        {"\x01", "\x1b[97;5u"},
        {"\r", "\r"},
        {"\t", "\t"},
        {"\x1b[1;5A", "\x1b[1;5A"},
        {"\x1bOP", "\x1b[P"},
        {"\x1b[Z", "\x1b[9;2u"},
        {"\x1bOk", "\x1b[57413u"},
        {"A", "A"},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        std::vector<InputEvent> events;
        decodeInput(decoder, c.fromXterm, Clock::now(), events);
        flushDecoder(decoder, events);
        ASSERT_EQ(events.size(), 1u) << shown(c.fromXterm);
        EXPECT_EQ(shown(encoded(events[0].key, DISAMBIGUATE)), shown(c.toProgram)) << shown(c.fromXterm);
    }
}

}  // namespace
