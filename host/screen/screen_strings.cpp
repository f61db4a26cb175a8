#include "host/screen/screen_strings.h"

#include <vterm.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "host/screen/screen_model.h"

namespace host {

namespace {

// The longest colour query kept; one asking after more is cut there.
constexpr size_t QUERY_MAX = 1024;
// As much of a link's string as its id, its URI and the rest may take.
constexpr size_t LINK_STRING_MAX = LINK_URI_MAX + LINK_ID_MAX + 256;
// The longest clipboard write passed on, decoded; a longer one is dropped
// whole rather than sent cut.
constexpr size_t CLIPBOARD_MAX = size_t{1} << 20;

void append(std::string& out, int n) {
    char digits[12];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// A number that is all digits, or -1.
int numberOf(std::string_view text) {
    int n = -1;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    return error == std::errc{} && end == text.data() + text.size() ? n : -1;
}

// The fields of a string split at ';'.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    for (size_t at = 0;;) {
        size_t end = text.find(';', at);
        out.push_back(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) return out;
        at = end + 1;
    }
}

}  // namespace

std::string xtermColor(int index) {
    static constexpr uint8_t BASE[16][3] = {
        {0x00, 0x00, 0x00}, {0xcd, 0x00, 0x00}, {0x00, 0xcd, 0x00}, {0xcd, 0xcd, 0x00},
        {0x00, 0x00, 0xee}, {0xcd, 0x00, 0xcd}, {0x00, 0xcd, 0xcd}, {0xe5, 0xe5, 0xe5},
        {0x7f, 0x7f, 0x7f}, {0xff, 0x00, 0x00}, {0x00, 0xff, 0x00}, {0xff, 0xff, 0x00},
        {0x5c, 0x5c, 0xff}, {0xff, 0x00, 0xff}, {0x00, 0xff, 0xff}, {0xff, 0xff, 0xff},
    };
    static constexpr int LEVEL[6] = {0, 95, 135, 175, 215, 255};
    index = std::clamp(index, 0, 255);
    int r = 0, g = 0, b = 0;
    if (index < 16) {
        r = BASE[index][0];
        g = BASE[index][1];
        b = BASE[index][2];
    } else if (index < 232) {
        int i = index - 16;
        r = LEVEL[i / 36];
        g = LEVEL[i / 6 % 6];
        b = LEVEL[i % 6];
    } else {
        r = g = b = 8 + 10 * (index - 232);
    }
    char text[24];
    std::snprintf(text, sizeof text, "rgb:%02x%02x/%02x%02x/%02x%02x", r, r, g, g, b, b);
    return text;
}

// libvterm's fallbacks and selection callbacks call these with the model as
// their user pointer.
struct ModelStrings {
    static ScreenModel& of(void* user) { return *static_cast<ScreenModel*>(user); }

    static std::string colorAt(const ScreenModel& m, int index) {
        if (index < 16 && !m.looks_.palette[size_t(index)].empty()) return m.looks_.palette[size_t(index)];
        return xtermColor(index);
    }

    static void colorReply(ScreenModel& m, std::string_view what, const std::string& color) {
        m.replies_ += "\x1b]";
        m.replies_ += what;
        m.replies_ += ';';
        m.replies_ += color;
        m.replies_ += "\x1b\\";
    }

    // OSC 4 asks in pairs of an index and "?"; OSC 10 asks for the
    // foreground and, by a second "?", the background after it. A colour
    // set rather than asked for is left alone: the outer terminal's stay.
    static void answerColors(ScreenModel& m, int command, std::string_view text) {
        std::vector<std::string_view> f = fields(text);
        if (command == 4) {
            for (size_t i = 0; i + 1 < f.size(); i += 2) {
                int index = numberOf(f[i]);
                if (f[i + 1] != "?" || index < 0 || index > 255) continue;
                std::string what = "4;";
                append(what, index);
                colorReply(m, what, colorAt(m, index));
            }
            return;
        }
        for (size_t i = 0; i < f.size(); i++) {
            int which = command + int(i);
            if (f[i] != "?" || which > 11) continue;
            colorReply(m, which == 10 ? "10" : "11", which == 10 ? m.looks_.foreground : m.looks_.background);
        }
    }

    // Text written from here on is part of the link, until one that is
    // empty ends it. A table full of links in use keeps the text unlinked.
    static void takeLink(ScreenModel& m, std::string_view osc8) {
        Link link = linkOf(osc8);
        if (link.uri.empty()) {
            m.link_ = 0;
            return;
        }
        m.link_ = m.links_.intern(link);
        if (m.link_ != 0) return;
        std::vector<bool> used(m.links_.size() + 1);
        for (const ScreenGrid* grid : {&m.grid_, &m.savedMain_})
            for (int r = 0; r < grid->rows(); r++)
                for (int c = 0; c < grid->cols(); c++) used[grid->row(r)[c].link] = true;
        m.links_.keepOnly(used);
        m.link_ = m.links_.intern(link);
    }

    static int osc(int command, VTermStringFragment frag, void* user) {
        ScreenModel& m = of(user);
        if (command != 4 && command != 8 && command != 10 && command != 11) return 0;
        if (frag.initial) {
            m.stringCommand_ = command;
            m.stringSoFar_.clear();
        }
        if (m.stringCommand_ != command) return 1;
        size_t most = command == 8 ? LINK_STRING_MAX : QUERY_MAX;
        m.stringSoFar_.append(frag.str, std::min(frag.len, most - std::min(most, m.stringSoFar_.size())));
        if (frag.final) {
            if (command == 8) takeLink(m, m.stringSoFar_);
            else answerColors(m, command, m.stringSoFar_);
            m.stringCommand_ = -1;
            m.stringSoFar_.clear();
        }
        return 1;
    }

    // xterm's window reports: the text area (14) and a cell (16) in pixels,
    // known only when the outer terminal said, and the text area in cells.
    static int csi(const char* leader, const long args[], int argc, const char* intermed, char command, void* user) {
        ScreenModel& m = of(user);
        if (command != 't' || (leader && leader[0]) || (intermed && intermed[0]) || argc < 1) return 0;
        long which = CSI_ARG(args[0]);
        const TerminalLooks& looks = m.looks_;
        bool pixels = looks.cellWidth > 0 && looks.cellHeight > 0;
        int a = 0, b = 0;
        if (which == 18) {
            a = m.rows();
            b = m.cols();
        } else if (which == 14 && pixels) {
            a = m.rows() * looks.cellHeight;
            b = m.cols() * looks.cellWidth;
        } else if (which == 16 && pixels) {
            a = looks.cellHeight;
            b = looks.cellWidth;
        } else {
            return 0;
        }
        m.replies_ += "\x1b[";
        append(m.replies_, int(which) - 10);
        m.replies_ += ';';
        append(m.replies_, a);
        m.replies_ += ';';
        append(m.replies_, b);
        m.replies_ += 't';
        return 1;
    }

    static std::string targetsOf(VTermSelectionMask mask) {
        std::string t;
        if (mask & VTERM_SELECTION_CLIPBOARD) t += 'c';
        if (mask & VTERM_SELECTION_PRIMARY) t += 'p';
        if (mask & VTERM_SELECTION_SECONDARY) t += 'q';
        if (mask & VTERM_SELECTION_SELECT) t += 's';
        for (int i = 0; i < 8; i++)
            if (mask & (VTERM_SELECTION_CUT0 << i)) t += char('0' + i);
        return t;
    }

    static int selectionSet(VTermSelectionMask mask, VTermStringFragment frag, void* user) {
        ScreenModel& m = of(user);
        if (!m.clipboardAllowed_) return 1;
        if (frag.initial) {
            m.clipboardTargets_ = targetsOf(mask);
            m.clipboardSoFar_.clear();
        }
        if (m.clipboardSoFar_.size() + frag.len > CLIPBOARD_MAX) {
            m.clipboardTargets_.clear();
            m.clipboardSoFar_.clear();
        } else if (!m.clipboardTargets_.empty()) {
            m.clipboardSoFar_.append(frag.str, frag.len);
        }
        if (frag.final && !m.clipboardTargets_.empty()) {
            m.clipboard_ = ClipboardWrite{std::exchange(m.clipboardTargets_, {}), std::exchange(m.clipboardSoFar_, {})};
        }
        return 1;
    }

    // The clipboard is never read for the program.
    static int selectionQuery(VTermSelectionMask, void*) { return 1; }

    static void attach(ScreenModel& m, VTermState* state) {
        static const VTermStateFallbacks fallbacks = {
            .control = nullptr,
            .csi = csi,
            .osc = osc,
            .dcs = nullptr,
            .apc = nullptr,
            .pm = nullptr,
            .sos = nullptr,
        };
        static const VTermSelectionCallbacks selection = {.set = selectionSet, .query = selectionQuery};
        vterm_state_set_unrecognised_fallbacks(state, &fallbacks, &m);
        vterm_state_set_selection_callbacks(state, &selection, &m, m.selectionBuffer_, sizeof m.selectionBuffer_);
    }
};

void attachModelStrings(ScreenModel& model, VTermState* state) { ModelStrings::attach(model, state); }

}  // namespace host
