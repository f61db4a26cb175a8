#include "host/keys/program_keyboard.h"

#include <algorithm>
#include <cstring>

#include "host/keys/kitty_keyboard.h"

namespace host {
namespace {

constexpr unsigned char ESC = 0x1B;
constexpr unsigned char DEL = 0x7F;
constexpr unsigned char CAN = 0x18;
constexpr unsigned char SUB = 0x1A;
// The flags this terminal knows; others asked for are not reported as on.
constexpr int KNOWN_FLAGS = KITTY_DISAMBIGUATE | KITTY_EVENT_TYPES | KITTY_ALTERNATE_KEYS | KITTY_ALL_KEYS | KITTY_TEXT;
// Longer parameters than any request has: the sequence is something else.
constexpr size_t CSI_MAX = 32;
constexpr int PARAMETER_MAX = 65535;

// A CSI sequence's bytes before its final one, as a request when it is one.
std::optional<KeyboardRequest> requestOf(std::string_view csi) {
    if (csi.empty() || csi.size() > CSI_MAX) return std::nullopt;
    char kind = csi[0];
    if (kind != '>' && kind != '<' && kind != '=' && kind != '?') return std::nullopt;
    KeyboardRequest r;
    r.kind = kind;
    int* field = &r.first;
    for (char c : csi.substr(1)) {
        if (c >= '0' && c <= '9') {
            *field = std::min(PARAMETER_MAX, std::max(*field, 0) * 10 + (c - '0'));
        } else if (c == ';' && field == &r.first) {
            field = &r.second;
        } else {
            return std::nullopt;  // sub-parameters, a third field or intermediates: no request of this protocol
        }
    }
    return r;
}

KittyStack& stackOf(ProgramKeyboard& keyboard, bool alternate) {
    return alternate ? keyboard.alternate : keyboard.main;
}

void push(KittyStack& stack, int flags) {
    if (stack.depth == KITTY_STACK_MAX) {
        std::copy(stack.flags.begin() + 2, stack.flags.end(), stack.flags.begin() + 1);
    } else {
        ++stack.depth;
    }
    stack.flags[size_t(stack.depth)] = uint8_t(flags & KNOWN_FLAGS);
}

// Popping more than was pushed empties the stack, which resets the flags
// (what was set with nothing pushed too).
void pop(KittyStack& stack, int count) {
    if (count > stack.depth) {
        stack = KittyStack{};
        return;
    }
    stack.depth -= count;
}

void set(KittyStack& stack, int flags, int mode) {
    uint8_t& current = stack.flags[size_t(stack.depth)];
    auto bits = uint8_t(flags & KNOWN_FLAGS);
    if (mode == 1) current = bits;
    if (mode == 2) current |= bits;
    if (mode == 3) current &= uint8_t(~bits);
}

}  // namespace

// Follows libvterm's parser: CAN and SUB end any sequence, ESC starts a new
// one (inside a string too, where only ESC \ ends the string: the rest of
// a string can hold no request), and other C0 controls inside a sequence
// leave it open.
size_t scanProgramOutput(ProgramKeyboard& keyboard, std::string_view bytes, std::optional<KeyboardRequest>& request) {
    request.reset();
    OutputScan& scan = keyboard.scan;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (scan == OutputScan::Ground) {
            // Text, by far the most of it, is passed over to the next ESC.
            const void* esc = std::memchr(bytes.data() + i, ESC, bytes.size() - i);
            if (esc == nullptr) return bytes.size();
            i = size_t(static_cast<const char*>(esc) - bytes.data());
        }
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c == CAN || c == SUB) {
            scan = OutputScan::Ground;
        } else if (c == ESC) {
            scan = OutputScan::Escape;
        } else if (c < 0x20 || c == DEL) {
            continue;
        } else if (scan == OutputScan::Escape) {
            scan = c == '[' ? OutputScan::Csi : c < 0x30 ? OutputScan::EscapeIntermediate : OutputScan::Ground;
            keyboard.csi.clear();
            if (c == 'c') {
                request = KeyboardRequest{'c'};
                return i + 1;
            }
        } else if (scan == OutputScan::EscapeIntermediate) {
            if (c >= 0x30) scan = OutputScan::Ground;
        } else if (scan == OutputScan::Csi) {
            if (c >= 0x40 && c <= 0x7E) {
                scan = OutputScan::Ground;
                if (c == 'u') request = requestOf(keyboard.csi);
                if (request) return i + 1;
            } else if (keyboard.csi.size() <= CSI_MAX) {
                keyboard.csi += char(c);
            }
        }
    }
    return bytes.size();
}

void applyKeyboardRequest(ProgramKeyboard& keyboard, const KeyboardRequest& request, bool alternate,
                          std::string& replies) {
    KittyStack& stack = stackOf(keyboard, alternate);
    switch (request.kind) {
        case '>': push(stack, std::max(request.first, 0)); break;
        case '<': pop(stack, request.first < 0 ? 1 : request.first); break;
        case '=': set(stack, std::max(request.first, 0), request.second < 0 ? 1 : request.second); break;
        case '?': replies += "\x1b[?" + std::to_string(programKittyFlags(keyboard, alternate)) + "u"; break;
        case 'c':
            keyboard.main = KittyStack{};
            keyboard.alternate = KittyStack{};
            break;
        default: break;
    }
}

int programKittyFlags(const ProgramKeyboard& keyboard, bool alternate) {
    const KittyStack& stack = alternate ? keyboard.alternate : keyboard.main;
    return stack.flags[size_t(stack.depth)];
}

}  // namespace host
