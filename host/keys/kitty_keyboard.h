// The kitty keyboard protocol's sequences: asking whether the terminal
// speaks it, turning our flags on and back off.
#pragma once
#include <string>
#include <string_view>

namespace host {

// Progressive enhancement flags.
constexpr int KITTY_DISAMBIGUATE = 1;
constexpr int KITTY_EVENT_TYPES = 2;
constexpr int KITTY_ALTERNATE_KEYS = 4;
constexpr int KITTY_ALL_KEYS = 8;
constexpr int KITTY_TEXT = 16;
// What the session pushes: releases (for break codes), every key as an
// escape code (bare Shift, Ctrl and Alt, left apart from right, Esc never
// ambiguous), the alternate keys (the base-layout key gives a key's place on
// a US keyboard, which is what a scan code names) and the text the user's
// layout types.
constexpr int KITTY_SESSION_FLAGS =
    KITTY_DISAMBIGUATE | KITTY_EVENT_TYPES | KITTY_ALTERNATE_KEYS | KITTY_ALL_KEYS | KITTY_TEXT;

// The query for the current flags, then primary device attributes: a
// terminal without the protocol answers only the second.
constexpr std::string_view KITTY_QUERY = "\x1b[?u\x1b[c";
// Pushes `flags` on the terminal's stack of keyboard modes.
std::string kittyPush(int flags);
// Pops what we pushed.
constexpr std::string_view KITTY_POP = "\x1b[<u";

}  // namespace host
