// Key events to the bytes xterm would send the hosted program, whatever the
// outer terminal speaks, under the modes that program has set.
#pragma once
#include <string>
#include <string_view>

#include "host/keys/key_decode.h"

namespace host {

// The hosted program's input modes, as its output last set them.
struct HostedModes {
    bool applicationCursor = false;  // DECCKM: cursor keys, Home and End as SS3
    bool applicationKeypad = false;  // DECKPAM: keypad keys as SS3
    bool bracketedPaste = false;     // mode 2004
    bool focusEvents = false;        // mode 1004
    int kittyFlags = 0;              // the kitty keyboard flags in force on its screen
};

// The bytes of a key event: in the kitty protocol's form where the
// program's flags ask for it, else as xterm sends it, which is nothing for
// a release and for a bare modifier or Caps Lock.
std::string encodeKey(const KeyEvent& key, const HostedModes& modes);
// A paste, bracketed when the program asked for that.
std::string encodePaste(std::string_view text, const HostedModes& modes);
// A focus change, empty unless the program asked for focus reports.
std::string encodeFocus(bool focusIn, const HostedModes& modes);

}  // namespace host
