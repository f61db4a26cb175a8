/*
 * Spells keyboard flags out as a terminal escape sequence.
 */
#include "host/keys/kitty_keyboard.h"

namespace host {

// Decimal parameter: KITTY_SESSION_FLAGS (1+2+4+8+16) gives `CSI > 31 u`.
std::string kittyPush(int flags) { return "\x1b[>" + std::to_string(flags) + "u"; }

}  // namespace host
