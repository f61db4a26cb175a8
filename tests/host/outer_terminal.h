// A libvterm screen standing for the outer terminal: the renderer's bytes go
// in, and its cells, cursor and modes are read back to compare with the
// screen model they were drawn from.
#pragma once
#include <vterm.h>

#include <string>
#include <string_view>

#include "host/screen/render.h"
#include "host/screen/screen_model.h"

namespace host::test {

// Feeds bytes to a libvterm instance and reads back what they drew. Cells and the cursor's
// position are fetched from libvterm on request, while the cursor's look, the title, reverse video
// and mouse tracking arrive through callbacks during write() and stay in members. The other modes
// are found by probing: modes() sends a paste, focus or wheel event and looks at the bytes that
// land in probe_.
class OuterTerminal {
public:
    OuterTerminal(int rows, int cols) {
        vt_ = vterm_new(rows, cols);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, output, this);
        screen_ = vterm_obtain_screen(vt_);
        // Static because libvterm keeps the pointer, not a copy, and uses it after the constructor
        // has returned.
        static const VTermScreenCallbacks callbacks = {.damage = nullptr,
                                                       .moverect = nullptr,
                                                       .movecursor = movecursor,
                                                       .settermprop = settermprop,
                                                       .bell = nullptr,
                                                       .resize = nullptr,
                                                       .sb_pushline = nullptr,
                                                       .sb_popline = nullptr,
                                                       .sb_clear = nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        // Without this libvterm has no second buffer and ignores a switch to the alternate screen.
        vterm_screen_enable_altscreen(screen_, 1);
        // Comes after the callbacks are set, so that the properties the reset announces reach
        // settermprop and fill cursor_.
        vterm_screen_reset(screen_, 1);
        // Parks the mouse at column 200 for modes(): 200 + 33 = 233 takes one byte in an X10
        // report but two in a UTF-8 one.
        vterm_mouse_move(vt_, 0, 200, VTERM_MOD_NONE);
        probe_.clear();
    }
    ~OuterTerminal() { vterm_free(vt_); }
    // libvterm holds this object's address as callback data and the destructor frees vt_, so a
    // copy would break both.
    OuterTerminal(const OuterTerminal&) = delete;
    OuterTerminal& operator=(const OuterTerminal&) = delete;

    void write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }
    void resize(int rows, int cols) { vterm_set_size(vt_, rows, cols); }

    VTermScreenCell cell(int r, int c) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen_, {r, c}, &cell);
        return cell;
    }
    // Joins two sources: the position as libvterm has it now, and visibility, blink and shape as
    // the callbacks last left them.
    Cursor cursor() const {
        VTermPos pos;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
        Cursor c = cursor_;
        c.row = pos.row;
        c.col = pos.col;
        return c;
    }
    const std::string& title() const { return title_; }
    // libvterm's screen gives cells with reverse flipped while the whole
    // screen is in reverse video.
    bool reverseVideo() const { return reverse_; }

    OuterModes modes() {
        OuterModes m;
        m.mouse = mouse_;
        m.reverseVideo = reverse_;
        m.bracketedPaste = !probe([&] { vterm_keyboard_start_paste(vt_); }).empty();
        m.focusEvents = !probe([&] { vterm_state_focus_in(vterm_obtain_state(vt_)); }).empty();
        // Button 4 is the wheel, which has no held state, so repeated probes report again. With
        // tracking off the report is empty and the encoding keeps its default.
        std::string report = probe([&] { vterm_mouse_button(vt_, 4, true, VTERM_MOD_NONE); });
        // The bare CSI prefix has to be tested last, since the other two begin with it. An X10
        // report is 6 bytes; the parked column makes a UTF-8 one 7.
        if (report.rfind("\x1b[<", 0) == 0) m.mouseEncoding = MouseEncoding::Sgr;
        else if (report.rfind("\x1b[M", 0) == 0)
            m.mouseEncoding = report.size() > 6 ? MouseEncoding::Utf8 : MouseEncoding::X10;
        else if (report.rfind("\x1b[", 0) == 0) m.mouseEncoding = MouseEncoding::Urxvt;
        return m;
    }

private:
    template <typename F>
    std::string probe(F send) {
        // Answers to bytes written earlier collect here too and would pass for the probe's own
        // output.
        probe_.clear();
        send();
        return probe_;
    }
    static OuterTerminal& of(void* user) { return *static_cast<OuterTerminal*>(user); }
    static void output(const char* s, size_t len, void* user) { of(user).probe_.append(s, len); }
    static int movecursor(VTermPos, VTermPos, int visible, void* user) {
        of(user).cursor_.visible = visible != 0;
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue* val, void* user) {
        OuterTerminal& t = of(user);
        switch (prop) {
            case VTERM_PROP_CURSORVISIBLE: t.cursor_.visible = val->boolean != 0; break;
            case VTERM_PROP_CURSORBLINK: t.cursor_.blink = val->boolean != 0; break;
            case VTERM_PROP_CURSORSHAPE:
                t.cursor_.shape = val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                                  : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                                   : CursorShape::Block;
                break;
            case VTERM_PROP_TITLE:
                // In pieces, as they come.
                if (val->string.initial) t.title_.clear();
                // The piece comes with a length and need not end in a null.
                t.title_.append(val->string.str, val->string.len);
                break;
            case VTERM_PROP_REVERSE: t.reverse_ = val->boolean != 0; break;
            // The cast relies on MouseTracking having libvterm's order: none, click, drag, move.
            case VTERM_PROP_MOUSE: t.mouse_ = static_cast<MouseTracking>(val->number); break;
            default: break;
        }
        return 1;
    }

    VTerm* vt_;
    VTermScreen* screen_;
    std::string probe_;
    Cursor cursor_;
    std::string title_;
    MouseTracking mouse_ = MouseTracking::Off;
    bool reverse_ = false;
};

}  // namespace host::test
