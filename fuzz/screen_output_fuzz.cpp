// A hosted program's output of any bytes through the session's screen
// model, the mirror into the PC's video buffer and the renderer, with the
// PC drawing over the mirror now and then.
//
// Input: the screen's rows and columns, then at most 32 steps: a 16-bit
// length and that many bytes of output, or (length 0) a cell the PC draws:
// row, column, character, attribute; or (length FFFFh) a resize to the next
// two bytes.
//
// Checked after every step: the cursor is on the screen; the video buffer
// holds the model's cells around the cursor, with the BIOS cursor on the
// model's; the renderer's output, replayed into a second screen model,
// shows what the frame holds, links and cursor included.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/fuzz_targets.h"
#include "host/screen/pc_cells.h"
#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "host/screen/session_mirror.h"
#include "platform/controls.h"

using namespace host;

namespace {

constexpr int ROWS_MAX = 60;
// Two columns at least: on a screen of one, libvterm (the replay's parser)
// keeps a pending wrap through a carriage return, which no terminal does.
constexpr int COLS_MIN = 2;
constexpr int COLS_MAX = 200;
constexpr uint16_t PC_DRAWS = 0;
constexpr uint16_t RESIZE = 0xFFFF;
// Each step is checked against the whole screen; a few dozen keep a run
// quick.
constexpr int STEPS_MAX = 32;

std::string hex(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X", unsigned(c));
    return text;
}

std::string where(int row, int col) { return std::to_string(row) + "," + std::to_string(col); }

// What the mirror last wrote is the model's cell, and the video buffer
// shows it unless the PC drew there since.
void checkMirror(const Mirror& mirror, const ScreenModel& model, const std::vector<bool>& pcDrawn) {
    const MirrorWindow& place = mirror.place;
    for (int row = 0; row < place.rows; row++)
        for (int col = 0; col < place.cols; col++) {
            size_t at = size_t(row * PC_COLS + col);
            fuzzCheck(mirror.written[at] == pcCell(model.cell(place.top + row, place.left + col)),
                      "the mirror's cell " + where(row, col) + " is not the model's");
            platform::VideoCell shown = platform::readVideoCell(row, col);
            fuzzCheck(pcDrawn[at] || (shown.character == mirror.written[at].character &&
                                      shown.attribute == mirror.written[at].attribute),
                      "the video buffer's cell " + where(row, col) + " is not the mirror's");
        }
    const Cursor& cursor = model.cursor();
    int row = cursor.row - place.top, col = cursor.col - place.left;
    if (row < place.rows && col < place.cols) {
        platform::BiosCursor bios = platform::readBiosCursor();
        fuzzCheck(bios.row == row && bios.column == col, "the BIOS cursor is not on the model's");
    }
}

void checkReplay(const Frame& frame, const ScreenModel& replay) {
    for (int r = 0; r < frame.rows; r++)
        for (int c = 0; c < frame.cols; c++) {
            // Each model numbers its links in its own order: the links
            // themselves are compared.
            Cell want = frame.lines[size_t(r)][c];
            Cell have = replay.cell(r, c);
            Link wantLink = want.link ? frame.links->at(want.link) : Link{};
            Link haveLink = have.link ? replay.links().at(have.link) : Link{};
            want.link = have.link = 0;
            fuzzCheck(want.width == 0 || (have == want && haveLink == wantLink),
                      "the replayed screen differs at " + where(r, c) + ": U+" + hex(want.chars[0]) + " width " +
                          std::to_string(want.width) + " against U+" + hex(have.chars[0]) + " width " +
                          std::to_string(have.width) + (have.style == want.style ? "" : ", styles differ") +
                          (haveLink == wantLink ? "" : ", links differ"));
        }
    const Cursor& want = frame.cursor;
    const Cursor& have = replay.cursor();
    fuzzCheck(have.row == want.row && have.col == want.col && have.visible == want.visible,
              "the replayed cursor is at " + where(have.row, have.col) + ", not " + where(want.row, want.col));
}

}  // namespace

int fuzzScreenOutput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    int rows = in.byte() % ROWS_MAX + 1;
    int cols = COLS_MIN + in.byte() % (COLS_MAX - COLS_MIN + 1);

    FuzzPc pc;
    ScreenModel model(rows, cols);
    ScreenModel replay(rows, cols);
    Mirror mirror;
    // The replay reads every style the model keeps, so the renderer may
    // send them all; a terminal short of them is the renderer tests' part.
    OuterScreen shown;
    shown.features.styledUnderlines = true;
    std::vector<bool> pcDrawn(PC_ROWS * PC_COLS, false);
    for (int step = 0; step < STEPS_MAX && in.size > 0; step++) {
        uint16_t length = in.word();
        if (length == PC_DRAWS) {
            int row = in.byte() % PC_ROWS, col = in.byte() % PC_COLS;
            uint8_t character = in.byte(), attribute = in.byte();
            platform::writeVideoCell(row, col, {character, attribute});
            pcDrawn[size_t(row * PC_COLS + col)] = true;
        } else if (length == RESIZE) {
            rows = in.byte() % ROWS_MAX + 1;
            cols = COLS_MIN + in.byte() % (COLS_MAX - COLS_MIN + 1);
            model.resize(rows, cols);
            replay.resize(rows, cols);
            redrawAll(shown);
        } else {
            model.write(in.bytes(length));
        }
        const Cursor& cursor = model.cursor();
        fuzzCheck(cursor.row >= 0 && cursor.row < rows && cursor.col >= 0 && cursor.col < cols,
                  "the cursor is off the screen at " + where(cursor.row, cursor.col));
        Damage damage = model.takeDamage();
        model.takeReplies();
        mirrorModel(mirror, model, damage);
        checkMirror(mirror, model, pcDrawn);

        Frame frame = composeFrame(mirror, model, rows, cols, false);
        std::string out;
        render(frame, shown, out);
        replay.write(out);
        replay.takeReplies();
        checkReplay(frame, replay);
    }
    return 0;
}
