// What the outer terminal can show, judged from what it says of itself at
// the start: its TERM and whether it speaks the kitty keyboard protocol.
#pragma once
#include <string_view>

#include "host/screen/render.h"

namespace host {

// Styled and coloured underlines where the terminal is known to draw them:
// every terminal that speaks the kitty keyboard protocol, and those whose
// TERM names them (tmux draws them as its own terminal can); no conceal on
// the Linux console.
OuterFeatures outerFeaturesFor(std::string_view term, bool kitty);

}  // namespace host
