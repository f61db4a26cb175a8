#include "host/csi_guard.h"

namespace host {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;

// Whether the byte is kept, moving the guard on as libvterm's parser moves.
bool keep(CsiGuard& g, uint8_t c) {
    using State = CsiGuard::State;
    if (g.state == State::Ground || g.state == State::Escape) {
        if (c == ESC) {
            g.state = State::Escape;
        } else if (g.state == State::Escape && c == '[') {
            g.state = State::Leader;
            g.separators = 0;
        } else {
            g.state = State::Ground;
        }
        return true;
    }
    // Inside a sequence: C0 controls act without ending it, but for these.
    if (c == ESC) {
        g.state = State::Escape;
        return true;
    }
    if (c == CAN || c == SUB) {
        g.state = State::Ground;
        return true;
    }
    if (c < 0x20) return true;
    if (g.state == State::Leader) {
        if (c >= 0x3C && c <= 0x3F) return true;
        g.state = State::Parameters;
    }
    if (g.state == State::Parameters) {
        if (c >= '0' && c <= '9') return true;
        if (c == ';' || c == ':') return ++g.separators <= CSI_SEPARATORS_MAX;
        g.state = State::Intermediates;
    }
    if (c >= 0x20 && c <= 0x2F) return true;
    g.state = State::Ground;  // the final byte, or one that ends the sequence as invalid
    return true;
}

// Outside a sequence only an Esc changes anything: the text between is
// passed over at once.
size_t nextToLook(const CsiGuard& guard, std::string_view bytes, size_t from) {
    if (guard.state != CsiGuard::State::Ground) return from;
    size_t esc = bytes.find(char(ESC), from);
    return esc == std::string_view::npos ? bytes.size() : esc;
}

}  // namespace

std::string_view guardSequences(CsiGuard& guard, std::string_view bytes, std::string& scratch) {
    size_t i = nextToLook(guard, bytes, 0);
    while (i < bytes.size() && keep(guard, uint8_t(bytes[i]))) i = nextToLook(guard, bytes, i + 1);
    if (i == bytes.size()) return bytes;
    scratch.assign(bytes.substr(0, i));
    for (i++; i < bytes.size(); i++)
        if (keep(guard, uint8_t(bytes[i]))) scratch += bytes[i];
    return scratch;
}

}  // namespace host
