// The hosted program's output through the screen model and the renderer,
// replayed into a second libvterm screen that stands for the outer terminal:
// that terminal must show every cell, the cursor and the modes the model
// holds, frame after frame.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "tests/support/mixed_output.h"
#include "tests/support/outer_terminal.h"

namespace {

using namespace host;
using host::test::OuterState;
using host::test::OuterTerminal;

// Makes a colour readable in a failure message. It builds the text in a stream of its own, so the
// hex base that difference() sets for code points doesn't carry over, and the int() casts print
// the channels as numbers even where a field is a character type.
std::string describe(const Color& c) {
    std::ostringstream s;
    if (c.kind == Color::Kind::Default) s << "default";
    else if (c.kind == Color::Kind::Indexed) s << "index " << int(c.index);
    else s << "rgb " << int(c.red) << ',' << int(c.green) << ',' << int(c.blue);
    return s.str();
}

// Brings a libvterm colour into the model's terms, so that both sides can be compared with ==.
Color colorOf(const VTermColor& c) {
    // The defaults are tested first: libvterm marks a default colour with a flag beside its type,
    // so such a colour also passes for an indexed or an RGB one and would come back as a fixed
    // colour if the tests below ran before this one.
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return {};
    if (VTERM_COLOR_IS_INDEXED(&c)) return Color::indexed(c.indexed.idx);
    return Color::rgb(c.rgb.red, c.rgb.green, c.rgb.blue);
}

// What changed in the model since the last frame, rendered as one frame
// into the outer terminal.
void renderDamage(ScreenModel& model, OuterScreen& shown, OuterTerminal& outer) {
    // Taking the damage starts a new span of changes, so each call covers what was written since
    // the call before it.
    Damage damage = model.takeDamage();
    Frame frame = frameOf(model);
    // The frame only points at the damage, so the local has to stay alive until render() returns.
    frame.damage = &damage;
    std::string out;
    // shown carries what the outer terminal is known to display from one frame to the next. The
    // bytes in out are right only for a terminal that was given all the earlier frames made with
    // the same shown.
    render(frame, shown, out);
    outer.write(out);
}

// The model's cursor and modes in the terms the terminal reports them in:
// DECSCUSR's cursor styles and the DEC modes of the mouse.
int cursorStyleOf(const Cursor& c) { return 2 * (static_cast<int>(c.shape) + 1) - (c.blink ? 1 : 0); }
// Indexed by the numeric value of the model's mouse enums, so the order here must follow the order
// of the enumerators. 0 means no mode is set: a mouse value of 2 gives 1002, an encoding value of
// 2 gives 1006.
constexpr int TRACKING_MODES[] = {0, 1000, 1002, 1003};
constexpr int ENCODING_MODES[] = {0, 1005, 1006, 1015};

// The first difference between the model and the outer terminal, or "".
std::string difference(const ScreenModel& model, const OuterTerminal& outer) {
    std::ostringstream why;
    // Read once before the cells, since the reverse video flag is needed for each of them.
    const OuterState have = outer.state();
    for (int r = 0; r < model.rows(); ++r) {
        for (int c = 0; c < model.cols(); ++c) {
            const Cell& want = model.cell(r, c);
            // A cell of width 0 is the second column of a wide character. Its first column is
            // compared with its width, which covers both.
            if (want.width == 0) continue;
            VTermScreenCell cell = outer.cell(r, c);
            // The terminal's cell is rebuilt as a Style, so one comparison with the model's covers
            // all the attributes. An attribute added to Style has to be filled in here too, or
            // cells that use it will differ.
            Style hs;
            hs.fg = colorOf(cell.fg);
            hs.bg = colorOf(cell.bg);
            hs.bold = cell.attrs.bold;
            hs.dim = cell.attrs.dim;
            hs.conceal = cell.attrs.conceal;
            hs.italic = cell.attrs.italic;
            hs.underline = static_cast<Underline>(cell.attrs.underline);
            hs.blink = cell.attrs.blink;
            // libvterm's screen gives cells with reverse flipped while the
            // whole screen is in reverse video.
            hs.reverse = cell.attrs.reverse != have.reverseVideo;
            hs.strike = cell.attrs.strike;
            // Without an underline the colour stays at its default. A colour the terminal still
            // holds for a line it doesn't draw is thereby left out, and the model is expected to
            // hold the default there as well.
            if (hs.underline != Underline::None) hs.underlineColor = colorOf(cell.ul);
            bool same = static_cast<uint8_t>(cell.width) == want.width && hs == want.style;
            // Compares the base character and its combining marks up to the first 0 on either
            // side. For e with U+0301, places 0 and 1 match, place 2 is 0 in both and ends the
            // loop. If only one side ends there, same is already false when the loop breaks.
            for (int i = 0; i < MAX_CHARS_PER_CELL && same; ++i) {
                char32_t h = cell.chars[i];
                // libvterm gives 0 for a cell nothing was written to, where the model holds a
                // space. Only the first place is mapped, since a 0 further on ends the list.
                if (i == 0 && h == 0) h = U' ';
                same = h == want.chars[i];
                if (want.chars[i] == 0 || cell.chars[i] == 0) break;
            }
            // Link number 0 means no link, so it is never looked up in the table.
            std::string link = want.link ? model.links().at(want.link).uri : "";
            // Links are compared only on cells that match otherwise and show something other than
            // a space. A cell that differs in text or style falls through to the fuller message
            // below.
            if (same && want.chars[0] != U' ' && outer.linkAt(r, c) != link) {
                why << "cell " << r << ',' << c << ": model link '" << link << "', outer '" << outer.linkAt(r, c)
                    << "'";
                return why.str();
            }
            if (!same) {
                why << "cell " << r << ',' << c << ": model U+" << std::hex << uint32_t(want.chars[0]) << " width "
                    << int(want.width) << " fg " << describe(want.style.fg) << " bg " << describe(want.style.bg)
                    << " bold " << want.style.bold << " dim " << want.style.dim << " underline "
                    << int(want.style.underline) << " in " << describe(want.style.underlineColor) << " conceal "
                    << want.style.conceal << "; outer U+" << uint32_t(cell.chars[0]) << std::dec << " width "
                    << int(cell.width) << " fg " << describe(hs.fg) << " bg " << describe(hs.bg) << " bold " << hs.bold
                    << " dim " << hs.dim << " underline " << int(hs.underline) << " in " << describe(hs.underlineColor)
                    << " conceal " << hs.conceal;
                return why.str();
            }
        }
    }
    // The top row's join is with a row no longer on the screen.
    for (int r = 1; r < model.rows(); ++r)
        if (model.continued(r) != outer.continued(r))
            return "row " + std::to_string(r) +
                   (model.continued(r) ? " wrapped onto in the model only"
                                       : " wrapped onto in the outer terminal only");
    // The cursor is compared after the cells, so a wrong cell is reported in preference to the
    // cursor it may have displaced. For the style, shape value 2 gives 2 * 3 = 6 when steady and 5
    // when blinking, as DECSCUSR numbers them.
    const Cursor& mc = model.cursor();
    if (mc.row != have.cursorRow || mc.col != have.cursorCol || mc.visible != have.cursorVisible ||
        cursorStyleOf(mc) != have.cursorStyle) {
        why << "cursor: model " << mc.row << ',' << mc.col << " visible " << mc.visible << " style "
            << cursorStyleOf(mc) << "; outer " << have.cursorRow << ',' << have.cursorCol << " visible "
            << have.cursorVisible << " style " << have.cursorStyle;
        return why.str();
    }
    // The modes are turned into DEC mode numbers before they are compared, so a failure message
    // shows the numbers found in the escape sequences themselves.
    TerminalModes m = model.modes();
    int mouse = TRACKING_MODES[static_cast<int>(m.mouse)], encoding = ENCODING_MODES[static_cast<int>(m.mouseEncoding)];
    if (mouse != have.mouse || encoding != have.mouseEncoding || m.bracketedPaste != have.bracketedPaste ||
        m.focusEvents != have.focusEvents || model.reverseVideo() != have.reverseVideo) {
        why << "modes: model mouse " << mouse << " encoding " << encoding << " paste " << m.bracketedPaste << " focus "
            << m.focusEvents << "; outer mouse " << have.mouse << " encoding " << have.mouseEncoding << " paste "
            << have.bracketedPaste << " focus " << have.focusEvents << " reverse video " << model.reverseVideo() << "/"
            << have.reverseVideo;
        return why.str();
    }
    if (model.title() != have.title) return "title: model '" + model.title() + "', outer '" + have.title + "'";
    return "";
}

// One frame: output of the program, or a resize of both terminals.
struct Step {
    // May be empty, for a frame that is a resize and nothing else.
    std::string bytes;
    // 0 leaves the size as it is. Otherwise the resize comes before the bytes are written, and
    // cols must be set along with rows, as only rows is tested.
    int rows = 0;
    int cols = 0;
};

// One row of the replay table. The fields are filled by position, so a case that sets the last one
// has to spell out rows and cols too, even at their usual 24 and 80.
struct ReplayCase {
    const char* name;
    std::vector<Step> steps;
    int rows = 24;
    int cols = 80;
    // libvterm's screen keeps the left half of a wide character whose right
    // half is overwritten, where xterm and the model blank it.
    bool libvtermScreenAgrees = true;
};

// Each line ends in CR LF, so the cursor is left at the start of the row after the last one: 23
// lines from the top of a 24-row screen end on the bottom row without scrolling.
std::string lines(int count, const char* prefix) {
    std::string s;
    for (int i = 0; i < count; ++i) s += std::string(prefix) + std::to_string(i) + "\r\n";
    return s;
}

// Fills all 24 rows and leaves the cursor after "last" on the bottom row, so that the next line
// feed scrolls. It must stay above the tables that copy it, because objects in one source file are
// initialised in the order they are defined.
const std::string filled = "\x1b[H" + lines(23, "line ") + "last";

// Each inner brace is one step, and so one frame. Some literals are split after a byte such as
// \xa5 because a hex escape takes in every hex digit that follows: "\xa5cd" would be read as a
// single escape. In the right edge case, 79 dots leave one column free, too few for a wide
// character, so it goes to the next row.
const ReplayCase replayCases[] = {
    {"plain text", {{"hello\r\nworld"}, {"\r\nagain"}}},
    {"UTF-8 with combining marks", {{"caf\xc3\xa9 e\xcc\x81 a\xcc\x81\xcc\x82 \xc3\xbc"}}},
    {"wide characters", {{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e x\r\n\xe6\xbc\xa2"}, {"\x1b[1;3Hab"}}},
    {"right half of a wide character overwritten", {{"\xe6\x97\xa5\xe6\x9c\xac"}, {"\x1b[1;2Hq"}}, 24, 80, false},
    {"wide character at the right edge wraps", {{std::string(79, '.') + "\xe6\x97\xa5" + "z"}}},
    {"16 colours", {{"\x1b[31mred\x1b[42mgreen\x1b[91mbright\x1b[104mbg\x1b[39mdef\x1b[49mdef\x1b[0m"}}},
    {"256 colours", {{"\x1b[38;5;202mX\x1b[48;5;17mY\x1b[38;5;3mZ\x1b[38;5;255;48;5;232mW"}}},
    {"true colour", {{"\x1b[38;2;1;2;3mA\x1b[48;2;250;100;0mB\x1b[38;2;0;0;0mC"}, {"\x1b[1;2H\x1b[0mb"}}},
    {"attributes",
     {{"\x1b[1mb\x1b[3mi\x1b[4mu\x1b[21md\x1b[4:3mc\x1b[5mk\x1b[7mr\x1b[9ms\x1b[22;23;24;25;27;29mplain"},
      {"\x1b[H\x1b[7;31mR"}}},
    {"dim, with bold and after it",
     {{"\x1b[2md\x1b[1mb\x1b[22mn\x1b[1;2mx\x1b[22;1mB\x1b[2;22;2mD\x1b[0m"}, {"\x1b[1;3H\x1b[2mq"}}},
    {"underline styles and colours",
     {{"\x1b[4;58;5;46mA\x1b[4:3;58;2;255;0;0mB\x1b[4:4mC\x1b[4:5;58:2::1:2:3mD\x1b[21;59mE"
       "\x1b[4:2;58:5:200mF\x1b[24mG\x1b[4:1mH\x1b[4:0mI\x1b[58:2:9:8:7;4mJ\x1b[0mK"},
      {"\x1b[1;2H\x1b[4:3;58:5:3mb"}}},
    {"concealed text", {{"\x1b[8msecret\x1b[28m shown \x1b[8;4mhidden\x1b[0m"}, {"\x1b[1;2H\x1b[8mE"}}},
    {"a long line wraps", {{"$ " + std::string(150, 'w') + " end"}, {"\r\nnext"}}},
    {"wrapped rows drawn again in pieces",
     {{std::string(200, 'a')}, {"\x1b[1;79HXY\x1b[2;1HZ"}, {"\x1b[2;1H\x1b[1;80H\x1b[31mQ\x1b[32mR"}}},
    {"a wrapped line's end erased, and wrapped again",
     {{std::string(170, 'b')}, {"\x1b[1;70H\x1b[K"}, {"\x1b[2;1H\x1b[1K"}, {"\x1b[1;70H" + std::string(20, 'c')}}},
    {"a row that wrapped erased whole", {{std::string(170, 'e')}, {"\x1b[2;1H\x1b[2K"}, {"\x1b[3;5H\x1b[K"}}},
    {"wrapped lines scrolled", {{filled}, {std::string(100, 's') + "\r\n" + std::string(90, 't')}, {"\x1bM\x1bM"}}},
    {"a wide character and colours at the join",
     {{std::string(79, 'x') + "\x1b[44m\xe6\x97\xa5\x1b[0mz"},
      {"\x1b[4;1H" + std::string(78, 'y') + "\x1b[7m\xe6\x97\xa5\x1b[8mk"}}},
    {"cursor moves", {{"\x1b[5;10Hx\x1b[2Ay\x1b[3Cz"}, {"\x1b[10;1H"}, {"\x1b[24;80H"}, {"\x1b[1;80Hq"}}},
    {"erases",
     {{filled},
      {"\x1b[2;3H\x1b[K"},
      {"\x1b[4;5H\x1b[1K"},
      {"\x1b[6;1H\x1b[2K"},
      {"\x1b[8;4H\x1b[44m\x1b[K\x1b[0m"},
      {"\x1b[10;2H\x1b[3X"},
      {"\x1b[20;10H\x1b[J"},
      {"\x1b[3;3H\x1b[1J"}}},
    {"insert and delete characters", {{"abcdefgh"}, {"\x1b[1;2H\x1b[2@"}, {"\x1b[1;1H\x1b[3P"}}},
    {"wide characters moved by inserts and deletes",
     {{"ab\xe6\x97\xa5"
       "cd\x1b[1;77H\xe6\x97\xa5"},
      {"\x1b[1;1H\x1b[3@"},
      {"\x1b[1;1H\x1b[6P"}},
     24,
     80,
     false},
    {"scroll region up", {{filled}, {"\x1b[3;8r\x1b[8;1H\n\nnew"}, {"\x1b[r"}}},
    {"scroll region down", {{filled}, {"\x1b[3;8r\x1b[3;1H\x1bM\x1bMtop"}, {"\x1b[r"}}},
    {"insert and delete lines", {{filled}, {"\x1b[3;1H\x1b[2L"}, {"\x1b[10;1H\x1b[3M"}}},
    {"full-screen scroll", {{filled}, {"\r\n" + lines(5, "more ")}, {lines(40, "much more ")}}},
    {"scroll with a coloured background", {{filled}, {"\x1b[45m\r\n\r\nx\x1b[0m"}}},
    {"alternate screen in and out",
     {{"main screen"}, {"\x1b[?1049h\x1b[31malternate"}, {"\x1b[5;5Hmore"}, {"\x1b[?1049l"}}},
    {"alternate screen left on", {{"main"}, {"\x1b[?1049h\x1b[Halt"}}},
    {"title", {{"\x1b]2;my title\x07"}, {"\x1b]0;another\x1b\\"}}},
    {"hyperlinks",
     {{"\x1b]8;;https://example.com/a\x1b\\link\x1b]8;;\x1b\\ plain \x1b]8;id=x;file:///tmp/b\x07two\x1b]8;;\x07"},
      {"\x1b[1;3Hzz\x1b[1;12H\x1b]8;;https://example.com/c\x1b\\OVER\x1b]8;;\x1b\\"},
      {"\x1b[2;75H\x1b]8;;https://example.com/wrapped\x1b\\across the edge\x1b]8;;\x1b\\"},
      {"\x1b]8;;https://example.com/open\x1b\\still open"},
      {"\r\n\r\nmore"},
      {filled},
      {"\x1b]8;;\x1b\\\x1b[3;1H\x1b[2Mtail"}}},
    {"kitty graphics, APC, PM and SOS swallowed",
     {{"a\x1b_Gf=24,s=1,v=1,a=T;AAAA\x1b\\b\x1b^private\x1b\\c\x1bXstart of string\x1b\\d"},
      {"e\x1b_Ga=T,m=1;AAAA\x1b\\\x1b_Gm=0;BBBB\x1b\\f"}}},
    {"cursor shape and visibility", {{"\x1b[?25l"}, {"\x1b[4 q"}, {"\x1b[6 q\x1b[?25h"}, {"\x1b[1 q"}}},
    {"mouse, paste and focus modes",
     {{"\x1b[?1000h\x1b[?1006h"},
      {"\x1b[?1002h\x1b[?1005h"},
      {"\x1b[?1003h\x1b[?1015h"},
      {"\x1b[?2004h\x1b[?1004h"},
      {"\x1b[?1003l\x1b[?1015l\x1b[?2004l\x1b[?1004l"}}},
    {"reverse video", {{"text"}, {"\x1b[?5h"}, {"\x1b[?5l"}}},
    {"resize", {{filled}, {"", 30, 100}, {"\x1b[30;100Hz"}, {"", 10, 40}, {"abc"}}},
    {"small screen", {{lines(15, "row ") + "\xe6\x97\xa5"}}, 10, 40},
    {"large screen", {{lines(70, "a rather longer line of text ") + "\x1b[33;150H\x1b[46mx"}}, 60, 200},
};

// gtest prints a case by this name.
// NOLINTNEXTLINE(readability-identifier-naming)
void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

// Instantiated below under the prefix Cases, so gtest holds these apart from the plain
// TEST(Replay, ...) further down.
class Replay : public ::testing::TestWithParam<ReplayCase> {};

// The model and the reference terminal are given the program's own bytes, while the outer terminal
// sees only what render() makes of the model. A failure against the reference points to the model,
// and one against the outer terminal alone points to the rendering.
TEST_P(Replay, OuterTerminalShowsTheModelAfterEveryFrame) {
    const ReplayCase& tc = GetParam();
    ScreenModel model(tc.rows, tc.cols);
    OuterTerminal outer(tc.rows, tc.cols);
    // With origin mode on, rows count from the top margin, so a move to row 1 would land on row 3.
    // The first frame can match only if it undoes both settings.
    outer.write("\x1b[3;6r\x1b[?6h");  // margins and origin mode left by an earlier program
    OuterTerminal reference(tc.rows, tc.cols);
    OuterScreen shown;
    shown.features.styledUnderlines = true;  // libvterm, as we build it, has them
    for (size_t i = 0; i < tc.steps.size(); ++i) {
        const Step& step = tc.steps[i];
        // All three change size together and before the step's bytes, since wrapping and scrolling
        // depend on the size. shown is not told of the change here, so render() has to notice it.
        if (step.rows != 0) {
            model.resize(step.rows, step.cols);
            outer.resize(step.rows, step.cols);
            reference.resize(step.rows, step.cols);
        }
        model.write(step.bytes);
        reference.write(step.bytes);
        // The flag drops only this check. The outer terminal is still compared in those cases,
        // because the rendered output has to bring it to the model's state whatever libvterm makes
        // of the program's own bytes.
        if (tc.libvtermScreenAgrees) {
            EXPECT_EQ(difference(model, reference), "")
                << tc.name << ", frame " << i << " against libvterm's own screen";
        }
        // Rendered after each step and not once at the end, so that every frame starts from what
        // the one before it left on the terminal.
        renderDamage(model, shown, outer);
        EXPECT_EQ(difference(model, outer), "") << tc.name << ", frame " << i;
    }
    // The whole screen drawn afresh on a terminal that showed nothing.
    OuterTerminal fresh(model.rows(), model.cols());
    // A new OuterScreen knows of nothing drawn, and the frame below has no damage set, so the
    // result depends on the model alone. The features are copied because they describe the
    // terminal and not its contents.
    OuterScreen blank;
    blank.features = shown.features;
    std::string out;
    render(frameOf(model), blank, out);
    fresh.write(out);
    EXPECT_EQ(difference(model, fresh), "") << tc.name << ", redrawn";
}

INSTANTIATE_TEST_SUITE_P(Cases, Replay, ::testing::ValuesIn(replayCases));

// The benchmark's mixed output in pieces of varying size, a frame after
// each: the outer terminal keeps up with the model however the output falls
// into frames.
TEST(Replay, MixedOutputInFramesOfEverySize) {
    const int sizes[][2] = {{24, 80}, {10, 40}, {60, 200}};
    for (const auto& size : sizes) {
        int rows = size[0], cols = size[1];
        // 300 << 10 asks for 307,200 bytes of output at each size.
        std::string data = host::test::MixedOutput(rows, cols, 7).make(300 << 10);
        ScreenModel model(rows, cols);
        OuterTerminal outer(rows, cols);
        OuterScreen shown;
        size_t piece = 1;
        // The pieces run 1, 8, 57, 400, 2801, 3236 and so on. The remainder plus one keeps them
        // between 1 and 4093, so the loop always moves on. at is advanced by the old piece before
        // the next is worked out. A cut can fall inside an escape sequence or a UTF-8 character,
        // which the model must then carry over to the next write.
        for (size_t at = 0; at < data.size(); at += piece, piece = piece * 7 % 4093 + 1) {
            // substr() shortens the last piece to what is left of the data.
            model.write(std::string_view(data).substr(at, piece));
            renderDamage(model, shown, outer);
            std::string why = difference(model, outer);
            // ASSERT ends the whole test at the first difference, since the frames after it build
            // on a screen that is already wrong.
            ASSERT_EQ(why, "") << cols << "x" << rows << ", after byte " << at + piece;
        }
    }
}

// Attributes the outer terminal must show as the bare terminal does, on a
// terminal with styled underlines and on one without (xterm), which gets a
// plain underline and no underline colour.
struct LookCase {
    const char* name;
    std::string bytes;  // the program's, ending on the cell looked at
    Style styled;       // that cell's look where underlines have styles
    Style plain;        // and where they have none
};

// Sets only the four fields that outerLook() reads back. The rest keep their defaults on both
// sides, so == on the whole Style compares just these.
Style look(Underline u, Color ul = {}, bool dim = false, bool conceal = false) {
    Style s;
    s.underline = u;
    s.underlineColor = ul;
    s.dim = dim;
    s.conceal = conceal;
    return s;
}

// The last two columns are the look with styled underlines and without. A curly red underline
// becomes a single one in the default colour in the last column, while dim and conceal are the
// same in both.
const LookCase lookCases[] = {
    {"dim", "\x1b[2mx", look(Underline::None, {}, true), look(Underline::None, {}, true)},
    {"dim left on by bold's end", "\x1b[1;2m\x1b[22;2mx", look(Underline::None, {}, true),
     look(Underline::None, {}, true)},
    {"underline colour in 256, ; form", "\x1b[4;58;5;46mx", look(Underline::Single, Color::indexed(46)),
     look(Underline::Single)},
    {"curly with a direct colour, ; form", "\x1b[4:3;58;2;255;0;0mx", look(Underline::Curly, Color::rgb(255, 0, 0)),
     look(Underline::Single)},
    {"dotted, colour with its colour space", "\x1b[4:4;58:2::1:2:3mx", look(Underline::Dotted, Color::rgb(1, 2, 3)),
     look(Underline::Single)},
    {"dashed, colour without one", "\x1b[4:5;58:2:9:8:7mx", look(Underline::Dashed, Color::rgb(9, 8, 7)),
     look(Underline::Single)},
    {"double by 21, colour back to the text's", "\x1b[58:5:3;21;59mx", look(Underline::Double),
     look(Underline::Double)},
    {"concealed", "\x1b[8mx", look(Underline::None, {}, false, true), look(Underline::None, {}, false, true)},
};

// The look of the outer terminal's cell (0, c), in the model's terms.
Style outerLook(const OuterTerminal& outer, int c) {
    VTermScreenCell cell = outer.cell(0, c);
    Style s;
    s.underline = static_cast<Underline>(cell.attrs.underline);
    // The same rule as in difference(): a colour without an underline is left at its default,
    // which is what look() gives for Underline::None.
    if (s.underline != Underline::None) s.underlineColor = colorOf(cell.ul);
    s.dim = cell.attrs.dim;
    s.conceal = cell.attrs.conceal;
    return s;
}

// Each case is run with and without styled underlines. The program's bytes go to a bare terminal
// directly and to the outer one by way of the model and the renderer, and the two cells are held
// against the table.
TEST(Render, AttributesReachTheOuterTerminalAsItCanShowThem) {
    for (const LookCase& tc : lookCases) {
        for (bool styled : {true, false}) {
            SCOPED_TRACE(std::string(tc.name) + (styled ? ", styled underlines" : ", plain underlines"));
            OuterTerminal bare(2, 20);
            bare.write(tc.bytes);
            // Checks the table itself: libvterm must read the program's sequence as the styled
            // column says before the rendered result means anything.
            EXPECT_EQ(outerLook(bare, 0), tc.styled) << "the bare terminal";
            ScreenModel model(2, 20);
            model.write(tc.bytes);
            OuterTerminal outer(2, 20);
            OuterScreen shown;
            shown.features.styledUnderlines = styled;
            std::string out;
            render(frameOf(model), shown, out);
            outer.write(out);
            EXPECT_EQ(outerLook(outer, 0), styled ? tc.styled : tc.plain);
            EXPECT_EQ(outer.row(0)[0], 'x');
            if (!styled) {
                // Searching the whole output for "58" works because the screen is 2 by 20, so no
                // row or column number can contain it, and the cases' plain looks have no colours
                // to send.
                EXPECT_EQ(out.find("58"), std::string::npos) << "no underline colour for a terminal without one";
                EXPECT_EQ(out.find("4:"), std::string::npos) << "no underline style for a terminal without them";
            }
        }
    }
}

// A terminal without SGR 8 (the Linux console) is sent blanks for concealed
// text, wide or narrow, and the text once it shows again.
TEST(Render, ConcealedTextIsBlankOnATerminalWithoutConceal) {
    ScreenModel model(2, 20);
    // The concealed part takes 8 columns, six for "secret" and two for the wide character, which
    // gives the 8 blanks between a and b expected below.
    model.write("a\x1b[8msecret\xe6\x97\xa5\x1b[28mb");
    OuterTerminal outer(2, 20);
    OuterScreen shown;
    // The outer terminal here does understand conceal, so the blanks it shows must have been sent
    // as blanks.
    shown.features.conceal = false;
    std::string out;
    render(frameOf(model), shown, out);
    outer.write(out);
    EXPECT_EQ(outer.row(0).substr(0, 10), "a        b");
    // The row alone would not show whether the text was sent and then hidden or overwritten, so
    // the bytes are searched as well.
    EXPECT_EQ(out.find("secret"), std::string::npos);
    // Five characters overwrite "secre". The t and the wide character stay concealed, which leaves
    // three blanks before the b.
    model.write("\x1b[1;2H\x1b[28mshown");
    Damage damage = model.takeDamage();
    Frame frame = frameOf(model);
    frame.damage = &damage;
    out.clear();
    render(frame, shown, out);
    outer.write(out);
    EXPECT_EQ(outer.row(0).substr(0, 10), "ashown   b");
}

// A small change after a first frame: the exact bytes sent.
struct ChangeCase {
    const char* name;
    std::string first;
    std::string change;
    std::string sent;
};

// The bytes are exact. In the second case the cursor stands in column 12 after "hello world" and
// the change is in column 7, hence five to the left and one letter. In the case of two close
// changes the unchanged c is sent again between B and D, which is shorter than a cursor move.
// Three lines scrolled in become one scroll by 3, then rows 22 to 24 are written.
const ChangeCase changeCases[] = {
    {"nothing", "hello world", "", ""},
    {"one character in place", "hello world", "\x1b[1;7HW", "\x1b[5DW"},
    {"one character in a colour", "abc", "\x1b[1;2H\x1b[31mB", "\x1b[2D\x1b[31mB"},
    {"cursor only", "abc", "\x1b[5;5H", "\x1b[5;5H"},
    {"next line's start", "abc", "\r\nd", "\r\nd"},
    {"two changes close together", "abcdefgh", "\x1b[1;2HB\x1b[1;4HD", "\x1b[7DBcD"},
    {"end of a line cleared", "abcdefghijkl", "\x1b[1;3H\x1b[K", "\x1b[10D\x1b[K"},
    {"cursor hidden", "abc", "\x1b[?25l", "\x1b[?25l"},
    {"cursor a steady bar", "abc", "\x1b[6 q", "\x1b[6 q"},
    {"cursor back to the terminal's own", "\x1b[4 q", "\x1b[0 q", "\x1b[0 q"},
    {"a line scrolled in", filled, "\r\nnew", "\x1b[S\rnew"},
    {"three lines scrolled in", filled, "\r\na\r\nb\r\nc", "\x1b[3S\x1b[22Ha\r\nb\r\nc"},
    {"a line scrolled back", filled, "\x1b[H\x1bMtop", "\x1b[T\x1b[Htop"},
    {"title", "", "\x1b]2;t\x07", "\x1b]2;t\x07"},
};

// NOLINTNEXTLINE(readability-identifier-naming)
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class Change : public ::testing::TestWithParam<ChangeCase> {};

// Compares bytes and not the resulting screen, so a change to render() that shows the same picture
// by another route fails here and needs the table brought up to date.
TEST_P(Change, SendsOnlyWhatChanged) {
    const ChangeCase& tc = GetParam();
    ScreenModel model(24, 80);
    OuterScreen shown;
    model.write(tc.first);
    std::string out;
    // The first frame is drawn only to bring shown up to date. Its bytes are dropped by the
    // clear() below.
    render(frameOf(model), shown, out);
    model.write(tc.change);
    // No damage was taken before the first frame, so this may also cover the first write. The
    // expected bytes leave out whatever shown already has.
    Damage damage = model.takeDamage();
    Frame frame = frameOf(model);
    frame.damage = &damage;
    out.clear();
    render(frame, shown, out);
    EXPECT_EQ(out, tc.sent) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Change, ::testing::ValuesIn(changeCases));

// A title as the program sets it, and all the outer terminal is sent of it:
// only well-formed UTF-8 of printable characters, so that neither a raw C1
// byte (ST, OSC to a terminal acting on 8-bit controls) nor a C1 control in
// UTF-8 nor bytes that are no UTF-8 reach it.
struct TitleCase {
    const char* name;
    std::string set;
    std::string sent;
};

// The literals are split before "52" because 5 and 2 would otherwise be read into the hex escape.
// In the case of bytes that are no UTF-8, \xc0\xaf is an overlong form, \xed\xa0\x80 a surrogate
// and \xe6\x97 a character cut short. All are dropped, but the z that breaks off the last one is
// kept.
const TitleCase titleCases[] = {
    {"plain", "\x1b]2;vim main.c\x07", "vim main.c"},
    {"ST and OSC as raw bytes",
     "\x1b]2;T\x9c\x9d"
     "52;c;UkFX\x07",
     "T52;c;UkFX"},
    {"ST and OSC in UTF-8",
     "\x1b]2;T\xc2\x9c\xc2\x9d"
     "52;c;UkFX\x07",
     "T52;c;UkFX"},
    {"bytes that are no UTF-8", "\x1b]2;a\xff\xc0\xaf\xed\xa0\x80\xe6\x97z\x07", "az"},
    {"printable UTF-8 kept", "\x1b]2;caf\xc3\xa9 \xe6\x97\xa5 \xc2\xa0!\x07", "caf\xc3\xa9 \xe6\x97\xa5 \xc2\xa0!"},
};

// NOLINTNEXTLINE(readability-identifier-naming)
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }

class Title : public ::testing::TestWithParam<TitleCase> {};

TEST_P(Title, OnlyPrintableUtf8IsSent) {
    const TitleCase& tc = GetParam();
    ScreenModel model(4, 10);
    OuterTerminal outer(4, 10);
    OuterScreen shown;
    std::string out;
    // Draws the empty screen first, so that the second frame differs by the title alone and its
    // output can be compared whole.
    render(frameOf(model), shown, out);
    model.write(tc.set);
    out.clear();
    render(frameOf(model), shown, out);
    EXPECT_EQ(out, "\x1b]2;" + tc.sent + "\x07") << tc.name;
    // Only the second frame is written to this terminal, which is enough since just its title is
    // looked at.
    outer.write(out);
    EXPECT_EQ(outer.state().title, tc.sent) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Title, ::testing::ValuesIn(titleCases));

// A clipboard write reaches the terminal as the text itself, whatever bytes
// it holds and however its length falls into base64's groups of three.
TEST(Render, AClipboardWriteIsTheTextOnTheTerminalsClipboard) {
    // The lengths 1, 2, 3 and 11 leave 1, 2, 0 and 2 bytes in the last group of three, so base64
    // is tried with two, one and no padding characters. The last text is given its length
    // explicitly because it holds a zero byte, at which a plain literal would end.
    for (std::string text :
         {std::string("a"), std::string("hi"), std::string("abc"), std::string("line\n\x1b\xff\x00 end", 11)}) {
        OuterTerminal outer(4, 10);
        std::string out;
        clipboardWrite({"c", text}, out);
        outer.write(out);
        EXPECT_EQ(outer.state().clipboard, text);
    }
}

// A link's URI and id reach the terminal as printable UTF-8, bounded, as
// tmux passes them on; only the id of its parameters is kept.
TEST(Render, ALinkIsSentPrintableAndBounded) {
    struct Case {
        const char* name;
        std::string link;
        std::string sent;
    } cases[] = {
        {"plain", "\x1b]8;;https://example.com/\x1b\\", "\x1b]8;;https://example.com/\x1b\\"},
        {"ST and OSC as raw bytes",
         "\x1b]8;;http://a\x9c\x9d"
         "52;c;UkFX\x07",
         "\x1b]8;;http://a52;c;UkFX\x1b\\"},
        {"C1 in UTF-8 and bytes that are no UTF-8",
         "\x1b]8;;http://a\xc2\x9b"
         "2J\xff\xe6\x97\xa5\x07",
         "\x1b]8;;http://a2J\xe6\x97\xa5\x1b\\"},
        {"id kept, other parameters not",
         "\x1b]8;foo=1:id=a\x7f"
         "b:x=2;file:///t\x07",
         "\x1b]8;id=ab;file:///t\x1b\\"},
        {"too long", "\x1b]8;;" + std::string(5000, 'u') + "\x07",
         "\x1b]8;;" + std::string(LINK_URI_MAX, 'u') + "\x1b\\"},
    };
    // Each case has its own model and shown, so no link or number is left over from the case
    // before.
    for (const Case& c : cases) {
        ScreenModel model(4, 10);
        OuterScreen shown;
        std::string out;
        render(frameOf(model), shown, out);
        // The link is put on a single x and closed with BEL. The renderer is expected to close it
        // with ESC backslash whichever ending the program used.
        model.write(c.link + "x\x1b]8;;\x07");
        out.clear();
        render(frameOf(model), shown, out);
        // An overlong URI is cut to LINK_URI_MAX and still sent as a link, not dropped.
        EXPECT_EQ(out, c.sent + "x\x1b]8;;\x1b\\") << c.name;
    }
}

// Links no cell holds are let go when the table is full, and the screen is
// drawn anew, since their numbers are given again; while every link kept is
// on the screen, a new one's text is left unlinked.
TEST(Render, AFullLinkTableLetsGoOfLinksNoCellHolds) {
    ScreenModel model(24, 80);
    OuterTerminal outer(24, 80);
    OuterScreen shown;
    // Opens a link and leaves it open, so the character written after it takes the link. Opening
    // the next one replaces it.
    auto link = [](size_t n) { return "\x1b]8;;https://example.com/" + std::to_string(n) + "\x1b\\"; };
    model.write(link(0) + "x");
    renderDamage(model, shown, outer);
    // Each link is written over the same cell, so the table fills up to LINKS_MAX entries while
    // the screen holds only the newest.
    for (size_t n = 1; n < LINKS_MAX; n++) model.write("\x1b[H" + link(n) + "x");
    EXPECT_EQ(model.links().generation(), 0u);
    model.write("\x1b[H" + link(LINKS_MAX) + "x");
    EXPECT_EQ(model.links().generation(), 1u);
    // The terminal still shows link 0's URI under this number. A renderer that compared numbers
    // alone would take the cell as unchanged, and the outer link checked below would be the old
    // one.
    EXPECT_EQ(model.cell(0, 0).link, 1) << "the number the terminal shows the first link by, given again";
    renderDamage(model, shown, outer);
    EXPECT_EQ(outer.linkAt(0, 0), "https://example.com/" + std::to_string(LINKS_MAX));

    ScreenModel full(24, 80);
    // Here each link keeps a cell of its own, so none can be let go. This needs LINKS_MAX to be
    // below the screen's 24 * 80 = 1920 cells: a scroll would push links off and move the y.
    for (size_t n = 0; n < LINKS_MAX; n++) full.write(link(n) + "x");
    full.write(link(LINKS_MAX) + "y");
    // The x's fill the screen row by row from the top left, so the y after LINKS_MAX of them is at
    // that index, split into row and column by the width of 80.
    const Cell& last = full.cell(int(LINKS_MAX) / 80, int(LINKS_MAX) % 80);
    EXPECT_EQ(last.chars[0], U'y');
    EXPECT_EQ(last.link, 0);
    // The links that were there first must still be in place after the new one was refused.
    EXPECT_NE(full.cell(0, 0).link, 0);
}

TEST(Render, TitleControlCharactersAreNotSent) {
    ScreenModel model(4, 10);
    OuterScreen shown;
    std::string out;
    render(frameOf(model), shown, out);
    Frame frame = frameOf(model);
    std::string title =
        "a\x1b[2Jb\x07"
        "c";
    // Set on the frame directly, past whatever the model does to a title, so this tests the filter
    // in render() itself. ESC and BEL are dropped, while the printable "[2J" after the ESC stays
    // as text.
    frame.title = title;
    out.clear();
    render(frame, shown, out);
    EXPECT_EQ(out, "\x1b]2;a[2Jbc\x07");
}

// Puts the frame's cursor at row 6, column 15 of a 4 by 10 screen, counted from 0, and expects the
// last cell, 3,9.
TEST(Render, ACursorPastTheEdgeIsSentAtTheEdge) {
    ScreenModel model(4, 10);
    OuterTerminal outer(4, 10);
    OuterScreen shown;
    Frame frame = frameOf(model);
    frame.cursor.row = 6;
    frame.cursor.col = 15;
    std::string out;
    render(frame, shown, out);
    outer.write(out);
    EXPECT_EQ(outer.cursorRow(), 3);
    EXPECT_EQ(outer.cursorCol(), 9);
    EXPECT_EQ(shown.atRow, 3) << "moves that follow count from where the cursor is";
    EXPECT_EQ(shown.atCol, 9);
    // A second frame drawn from there. Had shown kept 6,15, a relative move worked out from it
    // would miss, and the comparison at the end would find the text or the cursor in the wrong
    // place.
    model.write("\x1b[3;8Hxy");
    Damage damage = model.takeDamage();
    frame = frameOf(model);
    frame.damage = &damage;
    out.clear();
    render(frame, shown, out);
    outer.write(out);
    EXPECT_EQ(difference(model, outer), "");
}

// The expected string fixes the order as well: colours reset first, then the mouse encoding before
// the mouse tracking, then bracketed paste, and at the end the cursor's own style and its
// visibility.
TEST(Render, LeaveTurnsOffTheModesItTurnedOn) {
    ScreenModel model(4, 10);
    model.write("\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[31m");
    OuterScreen shown;
    std::string out;
    render(frameOf(model), shown, out);
    out.clear();
    leave(shown, out);
    EXPECT_EQ(out, "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[?2004l\x1b[0 q\x1b[?25h");
    // With drawn false, shown no longer claims to know what the terminal displays once the program
    // has been left.
    EXPECT_FALSE(shown.drawn);
}

}  // namespace
