// libvterm 0.1.4 stores a control sequence's parameters in an array of 16
// without checking the count: a program that writes more separators
// overwrites the terminal's own state, callbacks included. The guard follows
// the parser's states through the byte stream and drops the separators past
// the 15th of a sequence, so what reaches libvterm stays within its array.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Separators one sequence may hold: 16 parameters.
constexpr int CSI_SEPARATORS_MAX = 15;

struct CsiGuard {
    enum class State : uint8_t { Ground, Escape, Leader, Parameters, Intermediates };
    State state = State::Ground;
    int separators = 0;
};

// `bytes` with the separators past the limit left out; a sequence may be
// split anywhere between calls. The result is `bytes` itself when nothing
// was left out, otherwise `scratch`.
std::string_view guardSequences(CsiGuard& guard, std::string_view bytes, std::string& scratch);

}  // namespace host
