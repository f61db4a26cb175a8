#include "host/screen/vterm_guard.h"

#include <cstring>

namespace host {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;
constexpr uint8_t DEL = 0x7F;
constexpr uint8_t BEL = 0x07;
// A C1 control in UTF-8 is 0xC2 and a byte from 0x80 to 0x9F.
constexpr uint8_t C1_LEAD = 0xC2;
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
constexpr int MODE_SAVED_CURSOR = 1048;
constexpr int MODE_ALTERNATE_SAVED_CURSOR = 1049;
constexpr int VALUE_CAP = 100000;

bool isC1Second(uint8_t c) { return c >= 0x80 && c <= 0x9F; }

// What the guard does with one byte.
enum class Verdict : uint8_t { Keep, Drop, CutBefore, CutAfter };

struct Step {
    Verdict verdict;
    GuardCut cut = GuardCut::BeforeRepeat;
};

void noteParameter(VtermGuard& g) {
    if (g.privateLeader && (g.value == MODE_SAVED_CURSOR || g.value == MODE_ALTERNATE_SAVED_CURSOR))
        g.restoresCursor = true;
    g.value = 0;
}

Step escapeByte(VtermGuard& g, uint8_t c) {
    using State = VtermGuard::State;
    if (c == '[') {
        g.state = State::Leader;
        g.privateLeader = g.sequenceIntermediate = g.restoresCursor = false;
        g.separators = g.value = 0;
        return {Verdict::Keep};
    }
    // libvterm stays in its escape state on intermediates and on bytes it
    // does not know there; after them a "[" still starts a sequence.
    if (c >= 0x20 && c <= 0x2F) {
        if (g.escapeIntermediates++ == 0) g.alignmentIntermediate = c == '#';
        return {Verdict::Keep};
    }
    if (c >= 0x80) return {Verdict::Keep};
    g.state = c == ']' || c == 'P' ? State::String : State::Ground;
    if (c == 'H' && g.escapeIntermediates == 0) return {Verdict::CutBefore, GuardCut::BeforeTabStop};
    if (c != '8') return {Verdict::Keep};
    if (g.escapeIntermediates == 0) return {Verdict::CutAfter, GuardCut::AfterCursorRestore};
    if (g.escapeIntermediates == 1 && g.alignmentIntermediate) return {Verdict::CutBefore, GuardCut::BeforeAlignment};
    return {Verdict::Keep};
}

Step sequenceByte(VtermGuard& g, uint8_t c) {
    using State = VtermGuard::State;
    if (g.state == State::Leader) {
        if (c >= 0x3C && c <= 0x3F) {
            g.privateLeader = true;
            return {Verdict::Keep};
        }
        g.state = State::Parameters;
    }
    if (g.state == State::Parameters) {
        if (c >= '0' && c <= '9') {
            g.value = g.value >= VALUE_CAP ? VALUE_CAP : g.value * 10 + (c - '0');
            return {Verdict::Keep};
        }
        if (c == ';' || c == ':') {
            noteParameter(g);
            return {++g.separators <= CSI_SEPARATORS_MAX ? Verdict::Keep : Verdict::Drop};
        }
        noteParameter(g);
        g.state = State::Intermediates;
    }
    if (c >= 0x20 && c <= 0x2F) {
        g.sequenceIntermediate = true;
        return {Verdict::Keep};
    }
    // The final byte, or one that ends the sequence as invalid.
    g.state = State::Ground;
    if (g.sequenceIntermediate) return {Verdict::Keep};
    if (c == 'b' && !g.privateLeader) return {Verdict::CutBefore, GuardCut::BeforeRepeat};
    if (c == 'g' && !g.privateLeader) return {Verdict::CutBefore, GuardCut::BeforeTabStop};
    if (c == 'l' && g.restoresCursor) return {Verdict::CutAfter, GuardCut::AfterCursorRestore};
    return {Verdict::Keep};
}

// One byte past the ground state, moving the guard on as libvterm's parser
// moves.
Step step(VtermGuard& g, uint8_t c) {
    using State = VtermGuard::State;
    if (c == ESC) {
        g.state = g.state == State::String ? State::EscapeInString : State::Escape;
        g.escapeIntermediates = 0;
        return {Verdict::Keep};
    }
    if (c == CAN || c == SUB) {
        g.state = State::Ground;
        return {Verdict::Keep};
    }
    // A string (OSC, DCS) ends at BEL, or at ST: Esc and a backslash.
    if (c == BEL && g.state == State::String) {
        g.state = State::Ground;
        return {Verdict::Keep};
    }
    if (g.state == State::EscapeInString) {
        if (c == '\\') {
            g.state = State::Ground;
            return {Verdict::Keep};
        }
        if (c >= 0x20 && c != DEL) g.state = State::Escape;
    }
    // Other C0 controls act without ending what they interrupt, in a
    // string too; NUL and DEL are passed over.
    if (c < 0x20 || c == DEL) return {Verdict::Keep};
    if (g.state == State::Ground || g.state == State::String) return {Verdict::Keep};
    if (g.state == State::Escape) return escapeByte(g, c);
    return sequenceByte(g, c);
}

// The next byte from `from` that the ground state cannot pass over: an Esc
// or a C1 control's lead byte. Both searches are remembered, so that text
// with many of one and few of the other is not searched again and again.
struct Lookout {
    std::string_view bytes;
    size_t nextEsc = 0, nextLead = 0;
    bool escKnown = false, leadKnown = false;

    size_t find(uint8_t c, size_t from) const {
        const void* at = std::memchr(bytes.data() + from, c, bytes.size() - from);
        return at ? size_t(static_cast<const char*>(at) - bytes.data()) : bytes.size();
    }
    size_t next(size_t from) {
        if (!escKnown || nextEsc < from) nextEsc = find(ESC, from), escKnown = true;
        if (!leadKnown || nextLead < from) nextLead = find(C1_LEAD, from), leadKnown = true;
        return nextEsc < nextLead ? nextEsc : nextLead;
    }
};

// The guarded bytes of one call: `bytes` itself until something changes,
// then a copy in `scratch`.
struct GuardOutput {
    std::string_view bytes;
    std::string& scratch;
    bool copying = false;

    void copyFrom(size_t i) {
        if (!copying) scratch.assign(bytes.substr(0, i)), copying = true;
    }
    size_t at(size_t i) const { return copying ? scratch.size() : i; }
    void keep(size_t from, size_t to) {
        if (copying) scratch.append(bytes.substr(from, to - from));
    }
    void replace(size_t i, std::string_view with) {
        copyFrom(i);
        scratch += with;
    }
};

// libvterm's decoder waits on a lead byte 0xC2 across controls, sequences
// and text that another decoder takes, and then makes a C1 control of it
// and a byte far away: a 0xC2 that its own second byte does not follow
// becomes U+FFFD here, and so does a C1 control.
enum class Lead : uint8_t { C1Control, Character, Broken };

Lead leadWith(uint8_t next) {
    if (isC1Second(next)) return Lead::C1Control;
    return next >= 0xA0 && next <= 0xBF ? Lead::Character : Lead::Broken;
}

}  // namespace

std::string_view guardSequences(VtermGuard& guard, std::string_view bytes, std::string& scratch,
                                std::vector<GuardCutAt>& cuts) {
    using State = VtermGuard::State;
    cuts.clear();
    guard.stringOpenedHere = false;
    GuardOutput out{bytes, scratch};
    size_t i = 0;
    if (guard.heldLead) {
        if (bytes.empty()) return bytes;
        guard.heldLead = false;
        out.copying = true;
        Lead lead = leadWith(uint8_t(bytes[0]));
        if (lead == Lead::Character) scratch = char(C1_LEAD);
        else scratch = REPLACEMENT;
        if (lead == Lead::C1Control) i = 1;
    }
    Lookout look{bytes};
    while (i < bytes.size()) {
        if (guard.state == State::Ground && !guard.discarding) {
            size_t next = look.next(i);
            out.keep(i, next);
            i = next;
            if (i == bytes.size()) break;
        }
        auto c = uint8_t(bytes[i]);
        if (c == C1_LEAD && guard.state == State::Ground && !guard.discarding) {
            if (i + 1 == bytes.size()) {
                out.copyFrom(i);
                guard.heldLead = true;
                return scratch;
            }
            Lead lead = leadWith(uint8_t(bytes[i + 1]));
            if (lead == Lead::Character) out.keep(i, i + 1);
            else out.replace(i, REPLACEMENT);
            i += lead == Lead::C1Control ? 2 : 1;
            continue;
        }
        State before = guard.state;
        Step s = step(guard, c);
        if (guard.discarding) {
            out.copyFrom(i);
            if (guard.state == State::Ground) guard.discarding = false;
            i++;
            continue;
        }
        if (guard.state == State::String && before != State::String) {
            guard.stringOpenedHere = true;
            guard.stringOpenedAt = out.at(i);
        }
        if (s.verdict == Verdict::Drop) {
            out.copyFrom(i);
        } else {
            if (s.verdict == Verdict::CutBefore) cuts.push_back({out.at(i), s.cut});
            out.keep(i, i + 1);
            if (s.verdict == Verdict::CutAfter) cuts.push_back({out.at(i + 1), s.cut});
        }
        i++;
    }
    return out.copying ? std::string_view(scratch) : bytes;
}

}  // namespace host
