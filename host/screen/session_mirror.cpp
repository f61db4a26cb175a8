#include "host/screen/session_mirror.h"

#include <algorithm>
#include <cstring>

#include "platform/controls.h"

namespace host {

namespace {
constexpr uint16_t SHAPE_HIDDEN_BIT = 0x2000;
constexpr uint16_t SHAPE_UNDERLINE = 0x0607;
constexpr uint16_t SHAPE_BLOCK = 0x0007;

static_assert(sizeof(PcCell) == 2, "a PC cell is laid out as the video buffer's two bytes");
constexpr size_t ROW_BYTES = PC_COLS * sizeof(PcCell);

size_t at(int row, int col) { return size_t(row) * PC_COLS + size_t(col); }

// The buffer's row as cells; the session keeps the PC in an 80-column mode.
const PcCell* videoRow(int row) {
    return reinterpret_cast<const PcCell*>(platform::videoPage() + size_t(row) * ROW_BYTES);
}

// Notes what the session wrote, so the PC's own drawing can be told from it.
void writeCell(Mirror& mirror, int row, int col, PcCell cell) {
    mirror.written[at(row, col)] = cell;
    platform::writeVideoCell(row, col, {cell.character, cell.attribute});
}

// The PC cell for (row, col) of the PC's screen: the model's cell there, a
// blank where the terminal has none.
PcCell cellFromModel(const Mirror& mirror, const ScreenModel& model, int row, int col) {
    if (row >= mirror.place.rows || col >= mirror.place.cols) return {};
    return pcCell(model.cell(mirror.place.top + row, mirror.place.left + col));
}

// The BIOS cursor shape nearest the terminal's: the PC has no bar, so an
// underline unless a block, with the hidden bit for an invisible one.
uint16_t biosShapeOf(const Cursor& cursor) {
    uint16_t shape = cursor.shape == CursorShape::Block ? SHAPE_BLOCK : SHAPE_UNDERLINE;
    return cursor.visible ? shape : uint16_t(shape | SHAPE_HIDDEN_BIT);
}

// The terminal cursor for the PC's: a shape whose start line comes after
// its end line, or a cursor off the mirror, is hidden, as on the PC.
Cursor cursorFromBios(const MirrorWindow& place) {
    platform::BiosCursor bios = platform::readBiosCursor();
    Cursor cursor;
    cursor.row = place.top + bios.row;
    cursor.col = place.left + bios.column;
    int start = (bios.shape >> 8) & 0x1F, end = bios.shape & 0x1F;
    cursor.visible =
        !(bios.shape & SHAPE_HIDDEN_BIT) && start <= end && bios.row < place.rows && bios.column < place.cols;
    cursor.shape = start >= 5 ? CursorShape::Underline : CursorShape::Block;
    return cursor;
}

// What the buffer and the cursor hold now, so that a change the PC makes
// later can be told from the session's own.
void noteVideo(Mirror& mirror) {
    std::memcpy(mirror.framed.data(), videoRow(0), sizeof mirror.framed);
    mirror.framedCursor = platform::readBiosCursor();
}

// A PC cell put over one half of a wide character leaves the other half
// blank: the terminal cannot show half a character.
void coverCell(std::vector<Cell>& line, int col, const Cell& cell) {
    size_t index = size_t(col);
    if (line[index].width == 2 && index + 1 < line.size()) line[index + 1] = blankCell(line[index].style);
    if (line[index].width == 0 && index > 0) line[index - 1] = blankCell(line[index - 1].style);
    line[index] = cell;
}
}  // namespace

MirrorWindow pcScreenShownAt(const MirrorWindow& place, int rows, int cols) {
    MirrorWindow shown = place;
    shown.top = std::max(0, std::min(place.top, rows - place.rows));
    shown.left = std::max(0, std::min(place.left, cols - place.cols));
    return shown;
}

void mirrorModel(Mirror& mirror, const ScreenModel& model, const Damage& damage) {
    const Cursor& cursor = model.cursor();
    MirrorWindow place = placeMirror(model.rows(), model.cols(), cursor.row, cursor.col);
    bool moved = !mirror.placed || place != mirror.place;
    int cursorRow = cursor.row - place.top, cursorCol = cursor.col - place.left;
    platform::BiosCursor bios{uint8_t(std::clamp(cursorRow, 0, PC_ROWS - 1)),
                              uint8_t(std::clamp(cursorCol, 0, PC_COLS - 1)), biosShapeOf(cursor)};
    if (!moved && !damage.any() && bios == mirror.writtenCursor && platform::readBiosCursor() == bios) return;
    mirror.place = place;
    mirror.placed = true;
    bool wrote = false;
    for (int row = 0; row < PC_ROWS; row++) {
        int screenRow = place.top + row;
        bool rowDamaged = moved || row >= place.rows ||
                          (screenRow < int(damage.rows.size()) && !damage.rows[size_t(screenRow)].empty());
        if (!rowDamaged) continue;
        Span span{0, PC_COLS};
        if (!moved && screenRow < int(damage.rows.size())) {
            span = damage.rows[size_t(screenRow)];
            span.begin = std::max(0, span.begin - place.left - 1);  // a wide character's left half
            span.end = std::min(PC_COLS, span.end - place.left + 1);
        }
        for (int col = span.begin; col < span.end; col++)
            writeCell(mirror, row, col, cellFromModel(mirror, model, row, col));
        wrote = wrote || span.begin < span.end;
    }
    platform::writeBiosCursor(bios);
    mirror.writtenCursor = bios;
    if (wrote && mirror.pcDrawn) mirror.pcDrawn = pcDrawingShown(mirror);
    noteVideo(mirror);
}

bool pcDrawingShown(const Mirror& mirror) {
    for (int row = 0; row < mirror.place.rows; row++) {
        const PcCell* shown = videoRow(row);
        for (int col = 0; col < mirror.place.cols; col++)
            if (shown[col] != mirror.written[at(row, col)]) return true;
    }
    return false;
}

void notePcDrawing(Mirror& mirror) { mirror.pcDrawn = pcDrawingShown(mirror); }

bool pcScreenChanged(const Mirror& mirror) {
    return platform::readBiosCursor() != mirror.framedCursor ||
           std::memcmp(videoRow(0), mirror.framed.data(), sizeof mirror.framed) != 0;
}

Frame composeFrame(Mirror& mirror, const ScreenModel& model, int rows, int cols, bool insideWindow) {
    noteVideo(mirror);
    Frame frame;
    frame.rows = std::min(rows, model.rows());
    frame.cols = std::min(cols, model.cols());
    frame.lines.resize(size_t(frame.rows));
    frame.continued.resize(size_t(frame.rows));
    for (int r = 0; r < frame.rows; r++) {
        frame.lines[size_t(r)] = model.row(r);
        frame.continued[size_t(r)] = model.continued(r) && frame.cols == model.cols() ? 1 : 0;
    }
    mirror.composed.resize(PC_ROWS);
    MirrorWindow place = insideWindow ? pcScreenShownAt(mirror.place, frame.rows, frame.cols) : mirror.place;
    for (int row = 0; row < mirror.place.rows; row++) {
        int screenRow = place.top + row;
        if (screenRow >= frame.rows) break;
        const PcCell* video = videoRow(row);
        if (std::memcmp(video, &mirror.written[at(row, 0)], ROW_BYTES) == 0) continue;
        std::vector<Cell>& line = mirror.composed[size_t(row)];
        bool drawn = false;
        for (int col = 0; col < mirror.place.cols; col++) {
            PcCell shown = video[col];
            if (shown == mirror.written[at(row, col)]) continue;
            if (!drawn) {
                line.assign(model.row(screenRow), model.row(screenRow) + model.cols());
                drawn = true;
            }
            if (place.left + col < frame.cols) coverCell(line, place.left + col, displayCell(shown));
        }
        if (drawn) frame.lines[size_t(screenRow)] = line.data();
    }
    frame.cursor = insideWindow ? cursorFromBios(place) : model.cursor();
    TerminalModes modes = model.modes();
    frame.modes.mouse = modes.mouse;
    frame.modes.mouseEncoding = modes.mouseEncoding;
    frame.modes.bracketedPaste = modes.bracketedPaste;
    frame.modes.keypad = modes.keypad;
    frame.modes.focusEvents = true;  // the session's own: shift keys are let go when focus is lost
    frame.title = model.title();
    frame.links = &model.links();
    return frame;
}

}  // namespace host
