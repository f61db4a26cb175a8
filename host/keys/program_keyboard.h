// The kitty keyboard protocol as the hosted program asks its terminal for
// it: a stack of flags for each screen, main and alternate, as kitty keeps
// them, read from the program's output in step with the screen model.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host {

// Entries a screen's stack holds above its base; a push beyond them drops
// the oldest.
constexpr int KITTY_STACK_MAX = 16;

// `flags[depth]` is in force; `flags[0]` is what holds with nothing pushed.
struct KittyStack {
    std::array<uint8_t, KITTY_STACK_MAX + 1> flags{};
    int depth = 0;
};

// What the program asked for, from `CSI > flags u` (push), `CSI < count u`
// (pop), `CSI = flags ; mode u` (set), `CSI ? u` (query) and ESC c (the
// terminal's reset, which empties both stacks).
struct KeyboardRequest {
    char kind = 0;   // '>', '<', '=', '?' or 'c'
    int first = -1;  // -1 where the program left a parameter out
    int second = -1;
};

// Where the scan of the program's output stands between writes, so that a
// request split between them is still seen.
enum class OutputScan : uint8_t { Ground, Escape, EscapeIntermediate, Csi };

struct ProgramKeyboard {
    KittyStack main;
    KittyStack alternate;
    OutputScan scan = OutputScan::Ground;
    std::string csi;  // the parameter and intermediate bytes of the CSI sequence being read
};

// Reads the program's output up to the end of the next request: returns
// how many bytes it read (all of them when none ended) and sets `request`
// when one ended there. The caller carries it out once the bytes before it
// have reached the screen, so that it finds the screen they left.
size_t scanProgramOutput(ProgramKeyboard& keyboard, std::string_view bytes, std::optional<KeyboardRequest>& request);
// Carries out `request` on the stack of the screen shown; the answer to a
// query is appended to `replies`.
void applyKeyboardRequest(ProgramKeyboard& keyboard, const KeyboardRequest& request, bool alternate,
                          std::string& replies);
// The flags in force on that screen.
int programKittyFlags(const ProgramKeyboard& keyboard, bool alternate);

}  // namespace host
