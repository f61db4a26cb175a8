// Key events to the bytes xterm sends the hosted program, and the round
// trip: what the session sends, or a kitty terminal sends, decodes back to
// the same event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/key_decode.h"
#include "host/keys/key_encode.h"
#include "host/keys/key_table.h"
#include "kitty_terminal.h"

namespace {

using namespace host;

const HostedModes NORMAL{};
// The braces fill HostedModes by position, so reordering its fields would change what is tested.
// The first flag turns plain Up from ESC [ A into ESC O A; with a modifier the CSI form stays, so
// Ctrl+Up is ESC [ 1;5A.
const HostedModes CURSOR_APP{true, false, false, false};
// The second flag turns the keypad's 5 into ESC O u and its Enter into ESC O M. KpUp follows the
// first flag instead, so here it is still ESC [ A.
const HostedModes KEYPAD_APP{false, true, false, false};

KeyEvent key(Key k, uint8_t mods, KeyAction action = KeyAction::Press, std::string text = {}) {
    return {k, mods, action, std::move(text)};
}

// Both sides of a comparison go through describe, so a mismatch is printed in the same wording as
// the events.
std::string shown(std::string_view bytes) { return describe({InputKind::Raw, {}, std::string(bytes), {}}); }

struct EncodeCase {
    KeyEvent key;
    HostedModes modes;
    // A std::string because Ctrl+Space sends one NUL: std::string(1, '\0') keeps it, while the
    // literal "\0" would convert to an empty string, which here means that nothing is sent.
    std::string bytes;
};

TEST(KeyEncode, AsXtermSendsThem) {
    // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4: Shift+Alt+End has 1+1+2 = 4.
    // Text, where an event has it, wins over the key and modifiers: A with Shift and Caps Lock but
    // the text "a" sends "a". Literals such as "\x1b" "a" are split because the hex escape would
    // otherwise take the letter as another digit.
    const EncodeCase cases[] = {
        {key(Key::Up, 0), NORMAL, "\x1b[A"},
        {key(Key::Up, 0), CURSOR_APP, "\x1bOA"},
        {key(Key::Up, MOD_CTRL), CURSOR_APP, "\x1b[1;5A"},
        {key(Key::Home, 0), CURSOR_APP, "\x1bOH"},
        {key(Key::End, 0), NORMAL, "\x1b[F"},
        {key(Key::End, MOD_SHIFT | MOD_ALT), NORMAL, "\x1b[1;4F"},
        {key(Key::F1, 0), NORMAL, "\x1bOP"},
        {key(Key::F1, 0), CURSOR_APP, "\x1bOP"},
        {key(Key::F1, MOD_SHIFT), NORMAL, "\x1b[1;2P"},
        {key(Key::F4, MOD_CTRL | MOD_ALT), NORMAL, "\x1b[1;7S"},
        {key(Key::F5, 0), NORMAL, "\x1b[15~"},
        {key(Key::F12, MOD_CTRL | MOD_ALT | MOD_SHIFT), NORMAL, "\x1b[24;8~"},
        {key(Key::Delete, 0), NORMAL, "\x1b[3~"},
        {key(Key::PageUp, MOD_SHIFT), NORMAL, "\x1b[5;2~"},
        {key(Key::Kp5, 0), NORMAL, "5"},
        {key(Key::Kp5, 0), KEYPAD_APP, "\x1bOu"},
        {key(Key::KpEnter, 0), NORMAL, "\r"},
        {key(Key::KpEnter, 0), KEYPAD_APP, "\x1bOM"},
        {key(Key::KpAdd, 0), KEYPAD_APP, "\x1bOk"},
        {key(Key::KpDecimal, 0), NORMAL, "."},
        {key(Key::KpUp, 0), CURSOR_APP, "\x1bOA"},
        {key(Key::KpUp, 0), KEYPAD_APP, "\x1b[A"},
        {key(Key::KpBegin, 0), NORMAL, "\x1b[E"},
        {key(Key::A, 0, KeyAction::Press, "a"), NORMAL, "a"},
        {key(Key::A, MOD_SHIFT), NORMAL, "A"},
        {key(Key::Digit1, MOD_SHIFT, KeyAction::Press, "!"), NORMAL, "!"},
        {key(Key::Digit1, 0, KeyAction::Repeat, "1"), NORMAL, "1"},
        {key(Key::A, MOD_CTRL), NORMAL, "\x01"},
        {key(Key::A, MOD_CTRL | MOD_SHIFT), NORMAL, "\x01"},
        {key(Key::A, MOD_ALT), NORMAL,
         "\x1b"
         "a"},
        {key(Key::A, MOD_ALT | MOD_SHIFT), NORMAL,
         "\x1b"
         "A"},
        {key(Key::A, MOD_CTRL | MOD_ALT), NORMAL, "\x1b\x01"},
        {key(Key::LeftBracket, MOD_CTRL), NORMAL, "\x1b"},
        {key(Key::Digit2, MOD_CTRL), NORMAL, std::string(1, '\0')},
        {key(Key::Space, MOD_CTRL), NORMAL, std::string(1, '\0')},
        {key(Key::Digit1, MOD_CTRL), NORMAL, "1"},
        {key(Key::Backspace, 0), NORMAL, "\x7f"},
        {key(Key::Backspace, MOD_ALT), NORMAL, "\x1b\x7f"},
        {key(Key::Backspace, MOD_CTRL), NORMAL, "\x08"},
        {key(Key::Enter, 0), NORMAL, "\r"},
        {key(Key::Enter, MOD_ALT), NORMAL, "\x1b\r"},
        {key(Key::Tab, 0), NORMAL, "\t"},
        {key(Key::Tab, MOD_SHIFT), NORMAL, "\x1b[Z"},
        {key(Key::Esc, 0), NORMAL, "\x1b"},
        {key(Key::Esc, MOD_ALT), NORMAL, "\x1b\x1b"},
        {key(Key::Text, 0, KeyAction::Press, "\xc3\xa9"), NORMAL, "\xc3\xa9"},
        {key(Key::Text, MOD_ALT, KeyAction::Press, "\xc3\xa9"), NORMAL, "\x1b\xc3\xa9"},
        {key(Key::A, MOD_SHIFT | MOD_CAPS_LOCK, KeyAction::Press, "a"), NORMAL, "a"},
        {key(Key::A, 0, KeyAction::Release), NORMAL, ""},
        {key(Key::F1, MOD_SHIFT, KeyAction::Release), NORMAL, ""},
        {key(Key::LeftShift, MOD_SHIFT), NORMAL, ""},
        {key(Key::CapsLock, 0), NORMAL, ""},
    };
    for (const EncodeCase& c : cases) {
        EXPECT_EQ(shown(encodeKey(c.key, c.modes)), shown(c.bytes)) << describe({InputKind::Key, c.key, {}, {}});
    }
}

TEST(KeyEncode, PasteAndFocusOnlyAsTheProgramAsked) {
    HostedModes modes;
    EXPECT_EQ(encodePaste("a\x1b[Ab", modes), "a\x1b[Ab");
    EXPECT_EQ(encodeFocus(true, modes), "");
    EXPECT_EQ(encodeFocus(false, modes), "");
    // The checks above need both flags still off: a paste then goes through bare and a focus
    // change sends nothing.
    modes.bracketedPaste = true;
    modes.focusEvents = true;
    EXPECT_EQ(encodePaste("a\x1b[Ab", modes), "\x1b[200~a\x1b[Ab\x1b[201~");
    EXPECT_EQ(encodeFocus(true, modes), "\x1b[I");
    EXPECT_EQ(encodeFocus(false, modes), "\x1b[O");
}

// Every key with every combination of Shift, Alt and Ctrl, with the text a
// US keyboard types for it.
std::vector<KeyEvent> allKeyEvents(KeyAction action) {
    std::vector<KeyEvent> events;
    // Counts through Key's values from A up, so the enumerators must stay contiguous, and those
    // before A are not covered.
    for (int k = int(Key::A); k < KEY_COUNT; k++) {
        for (uint8_t mods = 0; mods < 8; mods++) {
            KeyEvent e = key(Key(k), mods, action);
            const KeyRow* chars = charactersOf(e.key);
            // A release or a chord with Ctrl or Alt types nothing, so its text stays empty:
            // Shift+A gets "A", Alt+A gets none.
            if (chars && action != KeyAction::Release && !(mods & (MOD_CTRL | MOD_ALT)))
                e.text = std::string(1, (mods & MOD_SHIFT) ? chars->shifted : chars->normal);
            events.push_back(e);
        }
    }
    return events;
}

InputEvent decodeAll(std::string_view bytes) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    decodeInput(decoder, bytes, Clock::time_point{}, events);
    // A lone ESC may be the start of a longer sequence, so the decoder gives it out as a key only
    // when flushed.
    flushDecoder(decoder, events);
    // Any count but one becomes a Raw event with the count as its bytes, such as "(2 events)", so
    // the caller's comparison with a key event fails with a readable message.
    if (events.size() != 1) return {InputKind::Raw, {}, "(" + std::to_string(events.size()) + " events)", {}};
    return events[0];
}

// The events xterm's encoding keeps apart from all others. It drops Ctrl
// from characters without a control character and Shift from Ctrl
// letters; Ctrl+I and Ctrl+M are Tab and Enter; the keypad's keys with Num
// Lock off are the grey keys; keypad keys with modifiers are plain.
bool xtermKeepsApart(const KeyEvent& e) {
    bool shift = e.mods & MOD_SHIFT, ctrl = e.mods & MOD_CTRL;
    // Relies on the order of Key's values: everything declared from F1 to Right must have a
    // sequence that carries all its modifiers.
    if ((e.key >= Key::F1 && e.key <= Key::Right) || e.key == Key::KpBegin) return true;
    if (e.key >= Key::Kp0 && e.key <= Key::KpEnter) return (e.mods & ~MOD_ALT) == 0;
    // Shift+Space types the same blank as Space. Ctrl+Space counts as kept apart because the NUL
    // it shares with Ctrl+2 is read as Ctrl+Space; hence Digit2 is not in the list below.
    if (e.key == Key::Space) return !shift;
    if (charactersOf(e.key)) {
        if (!ctrl) return true;
        // One key is listed for each control byte, the one the decoder names for it. Ctrl+[ is
        // left out because it sends 0x1B, which is Esc.
        bool controlKey = (e.key >= Key::A && e.key <= Key::Z && e.key != Key::I && e.key != Key::M) ||
                          e.key == Key::Backslash || e.key == Key::RightBracket || e.key == Key::Digit6 ||
                          e.key == Key::Minus;
        return controlKey && !shift;
    }
    if (e.key == Key::Tab) return !ctrl;
    // Only Alt survives here, as an ESC in front. Ctrl+Backspace sends 0x08, the byte of Ctrl+H.
    if (e.key == Key::Esc || e.key == Key::Enter || e.key == Key::Backspace) return (e.mods & ~MOD_ALT) == 0;
    return false;
}

TEST(KeyRoundTrip, XtermBytesDecodeToTheEvent) {
    // Both sets have the keypad flag on; without it the keypad's 5 would send the same "5" as the
    // main key and could not be told apart.
    for (const HostedModes& modes : {HostedModes{false, true, false, false}, HostedModes{true, true, false, false}}) {
        for (const KeyEvent& e : allKeyEvents(KeyAction::Press)) {
            std::string bytes = encodeKey(e, modes);
            // Keys that send nothing, such as a bare Shift, have nothing to decode.
            if (bytes.empty()) continue;
            InputEvent decoded = decodeAll(bytes);
            std::string input = describe({InputKind::Key, e, {}, {}}) + " as " + shown(bytes);
            // An assertion, since the steps below read decoded.key, which means something only for
            // a key event.
            ASSERT_EQ(decoded.kind, InputKind::Key) << input << " gives " << describe(decoded);
            // Ctrl+Shift+A takes the other branch: it sends 0x01, comes back as Ctrl+A, and that
            // must encode to 0x01 again.
            if (xtermKeepsApart(e)) {
                EXPECT_EQ(describe(decoded), describe({InputKind::Key, e, {}, {}})) << input;
            } else {
                // Taken as another key, it is sent on as the same bytes.
                EXPECT_EQ(shown(encodeKey(decoded.key, modes)), shown(bytes))
                    << input << " gives " << describe(decoded);
            }
        }
    }
}

// Unlike the xterm round trip there is no list of exceptions: each key, modifier combination and
// action, releases included, must come back as it was.
TEST(KeyRoundTrip, KittyBytesDecodeToTheEvent) {
    for (KeyAction action : {KeyAction::Press, KeyAction::Repeat, KeyAction::Release}) {
        for (const KeyEvent& e : allKeyEvents(action)) {
            std::string bytes = kitty_terminal::keyBytes(e);
            EXPECT_EQ(describe(decodeAll(bytes)), describe({InputKind::Key, e, {}, {}})) << shown(bytes);
        }
    }
}

}  // namespace
