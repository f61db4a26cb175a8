// What the hosted program writes, made safe for libvterm 0.1.4, which
// trusts its input in ways that a program can break:
// - a control sequence's parameters go into an array of 16 without a check
//   of their count, so more separators overwrite the terminal's own state,
//   callbacks included: the separators past the 15th are left out;
// - a C1 control written in UTF-8 (U+0080 to U+009F) is a glyph of width
//   -1 that steps the cursor left, off the screen at column 0, where the
//   next tab stop set is written outside its table: it stands as U+FFFD,
//   one column, as the screen shows it anyway, and so does a lead byte 0xC2
//   that its second byte does not follow at once (libvterm's decoder would
//   wait on it across controls and sequences);
// - a repeat (REP) of a glyph of no width never ends, and a cursor restored
//   after the screen got smaller lies past its end, where a tab stop set or
//   cleared is written outside its table: the guard marks where each comes,
//   so that the model can step in (see ScreenModel::write);
// - a string (OSC, DCS) split between writes is lost, and read past the end
//   of the write when the split falls inside its ST: the guard says where
//   an open string began, so that the model can hold it back until it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Separators one sequence may hold: 16 parameters.
constexpr int CSI_SEPARATORS_MAX = 15;

// A place where the model looks before libvterm goes on.
enum class GuardCut : uint8_t {
    BeforeRepeat,        // at the final byte of a REP
    BeforeAlignment,     // at the final byte of DECALN, which fills the screen without being a glyph to repeat
    AfterCursorRestore,  // after DECRC, or leaving the saved cursor's modes 1048 and 1049
    BeforeTabStop,       // at the final byte of HTS or TBC, which write where the cursor is
};

struct GuardCutAt {
    size_t at;  // in the guarded bytes
    GuardCut kind;
};

// The parser's states as libvterm has them, as far as the guard needs them.
struct VtermGuard {
    enum class State : uint8_t {
        Ground,
        Escape,
        Leader,
        Parameters,
        Intermediates,
        String,
        EscapeInString,
    };
    State state = State::Ground;
    int escapeIntermediates = 0;         // bytes between Esc and its final byte
    bool alignmentIntermediate = false;  // the one such byte is "#"
    bool privateLeader = false;
    bool sequenceIntermediate = false;
    int separators = 0;
    int value = 0;                // the parameter being read, capped past any mode number
    bool restoresCursor = false;  // 1048 or 1049 among the parameters so far
    bool heldLead = false;        // the input so far ended with a lead byte 0xC2, not yet passed on
    // Where the last call opened the string it leaves open, at its "]" or
    // "P": libvterm 0.1.4 loses a string split between writes, or reads
    // past the write when the split comes inside its ST.
    bool stringOpenedHere = false;
    size_t stringOpenedAt = 0;
    // The rest of the sequence or string is left out, up to and with its
    // end: libvterm was made to end it early.
    bool discarding = false;
    bool inString() const { return state == State::String || state == State::EscapeInString; }
};

// `bytes` made safe; a sequence or character may be split anywhere between
// calls. The result is `bytes` itself when nothing was changed, otherwise
// `scratch`. `cuts` is set to the places to look at, in order.
std::string_view guardSequences(VtermGuard& guard, std::string_view bytes, std::string& scratch,
                                std::vector<GuardCutAt>& cuts);

}  // namespace host
