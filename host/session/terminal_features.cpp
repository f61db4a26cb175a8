#include "host/session/terminal_features.h"

namespace host {

namespace {
// TERM values, by their start, of terminals that draw 4:2 to 4:5 and 58.
constexpr std::string_view STYLED_UNDERLINES[] = {"xterm-kitty", "tmux",          "foot",   "wezterm",
                                                  "alacritty",   "xterm-ghostty", "contour"};
}  // namespace

OuterFeatures outerFeaturesFor(std::string_view term, bool kitty) {
    OuterFeatures features;
    features.styledUnderlines = kitty;
    for (std::string_view name : STYLED_UNDERLINES)
        if (term.starts_with(name)) features.styledUnderlines = true;
    features.conceal = !term.starts_with("linux");
    return features;
}

}  // namespace host
