// Key events in the kitty keyboard protocol's forms, for a hosted program
// that pushed or set its flags. An event holds what the outer terminal
// reported: from kitty all of it; from xterm's encodings no releases, and
// without modifyOtherKeys Ctrl+I already Tab.
#pragma once
#include <optional>
#include <string>

#include "host/keys/key_decode.h"

namespace host {

// The bytes for `key` under the program's `flags` (KITTY_*, not 0), or none
// where they are xterm's own (Enter alone, text under Shift, a press while
// the flags leave keys as they were).
std::optional<std::string> kittyKeyBytes(const KeyEvent& key, int flags);

}  // namespace host
