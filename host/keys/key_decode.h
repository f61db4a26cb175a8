// Bytes from the outer terminal to input events: keys with their modifiers
// and press/repeat/release, pastes, focus changes, mouse reports and the
// replies to our queries. Reads xterm's encodings (with rxvt's and the Linux
// console's forms of the function keys) and the kitty keyboard protocol.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/keys/key_table.h"

namespace host {

// Modifier bits, as xterm's modifier parameter and the kitty protocol count
// them (the parameter is 1 plus these bits).
constexpr uint8_t MOD_SHIFT = 0x01;
constexpr uint8_t MOD_ALT = 0x02;
constexpr uint8_t MOD_CTRL = 0x04;
constexpr uint8_t MOD_SUPER = 0x08;
constexpr uint8_t MOD_CAPS_LOCK = 0x40;
constexpr uint8_t MOD_NUM_LOCK = 0x80;

enum class KeyAction : uint8_t { Press, Repeat, Release };

struct KeyEvent {
    Key key = Key::None;
    uint8_t mods = 0;  // MOD_* bits held with the key
    KeyAction action = KeyAction::Press;
    std::string text;  // UTF-8 the key types, empty for none (Ctrl and Alt keys type none)
    // A typing key's code and shifted key in the user's layout, as the kitty
    // protocol reported them; 0 where it did not say and the key's row
    // stands for them (a US layout, xterm's encodings).
    char32_t code = 0;
    char32_t shiftedCode = 0;
    bool operator==(const KeyEvent&) const = default;
};

// clang-format off
enum class InputKind : uint8_t {
    Key,
    Paste,             // bytes: the pasted text, whole
    FocusIn,
    FocusOut,
    Mouse,             // bytes: the report as it came, to pass on
    KittyFlags,        // params: {the keyboard flags the terminal has on}
    DeviceAttributes,  // params: the primary device attributes
    Reply,             // bytes: a DCS or OSC string or a CSI t report, a reply to our queries, as it came
    Raw,               // bytes: a sequence we do not know, as it came
};
// clang-format on

struct InputEvent {
    InputKind kind = InputKind::Raw;
    KeyEvent key;
    std::string bytes;
    std::vector<int> params;
    bool operator==(const InputEvent&) const = default;
};

// Terminals whose function keys with Shift clash with another's: rxvt sends
// Shift+F3 where the Linux console and a VT220 send Shift+F1 (F13).
enum class TerminalFamily : uint8_t { Xterm, Rxvt };
// The family of a terminal by its TERM value.
TerminalFamily terminalFamilyFor(std::string_view term);

using Clock = std::chrono::steady_clock;

// How long an Esc byte waits for the rest of a sequence under xterm's
// encodings, where Esc alone is also the Esc key.
constexpr std::chrono::milliseconds ESC_WAIT{25};
// Under the kitty protocol Esc is never a key by itself; a waiting Esc can
// only be a sequence whose rest is late.
constexpr std::chrono::milliseconds KITTY_ESC_WAIT{500};

// The decoder's state between reads.
struct KeyDecoder {
    TerminalFamily family = TerminalFamily::Xterm;
    bool kitty = false;                // our kitty flags are on in the terminal
    std::string pending;               // an unfinished sequence or character
    std::optional<std::string> paste;  // the text of a paste whose end has not come
    std::optional<Clock::time_point> deadline;
};

// Decodes the bytes of one read, appending the events they complete.
void decodeInput(KeyDecoder& decoder, std::string_view bytes, Clock::time_point now, std::vector<InputEvent>& out);
// When the pending bytes are to be taken as they stand; none while nothing
// waits (or a paste is open, whose end always comes).
std::optional<Clock::time_point> decoderDeadline(const KeyDecoder& decoder);
// Takes the pending bytes as complete, as at the deadline: a lone Esc is
// the Esc key, Esc before a character is Alt with that key.
void flushDecoder(KeyDecoder& decoder, std::vector<InputEvent>& out);

// One event as a line ("Key Shift+F1 release", "Paste \"ab\""), for test output.
std::string describe(const InputEvent& event);

}  // namespace host
