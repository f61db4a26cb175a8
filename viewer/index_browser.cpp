#include "viewer/index_browser.h"

#include <cstring>

#include "helpdata/index_search.h"
#include "helpdata/popup_state.h"
#include "helpdata/word_capture.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"
#include "viewer/extras_state.h"
#include "viewer/index_filter.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/screen_keys.h"
#include "viewer/window.h"

namespace viewer {

namespace {
constexpr int PAGE_BACK_RECORDS = 2 * INDEX_PAGE_ENTRIES;

// An entry: the key's characters up to the first zero, space or line feed,
// or carriage return: putText would go on with the rest at column 0 of the
// next row, outside the window, where no save area puts the screen back.
int entryLength(const helpformat::HelpIndexRecord& record) {
    int n = 0;
    while (n < helpformat::HDX_KEY_SIZE && record.key[n] != '\0' && record.key[n] != ' ' && record.key[n] != '\n' &&
           record.key[n] != '\r')
        n++;
    return n;
}

// The place after (row, column), left to right, then top to bottom.
void nextPlace(uint8_t& row, uint8_t& column) {
    if (column > INDEX_WRAP_COLUMN) {
        column = INDEX_FIRST_COLUMN;
        row++;
    } else {
        column = uint8_t(column + INDEX_COLUMN_STEP);
    }
}

bool browseLoop(int16_t start) {
    helpdata::PopupState& state = helpdata::popupState();
    const uint8_t firstRow = textTopRow();
    uint8_t row = firstRow;
    uint8_t column = INDEX_FIRST_COLUMN;
    state.recordNumber = int32_t(start);
    int32_t pageFirst = int32_t(start);
    fillPage(firstRow, INDEX_FIRST_COLUMN, uint8_t(firstRow + INDEX_PAGE_ROWS));
    helpdata::paintWordAttr(row, column, program::patchBlock().selectAttr);

    for (;;) {
        uint8_t newRow = row;
        uint8_t newColumn = column;
        // Record numbers stay 32-bit here: one past the last record of a
        // full 32767-record index does not fit in 16 bits.
        int32_t newStart = int32_t(state.recordNumber);
        bool redraw = false;
        // The key's action: an arrow at the edge of the page acts as the
        // paging key, and paging back from the first page as Home.
        const uint16_t keystroke = waitKey();
        uint8_t key = platform::scanCodeOf(keystroke);
        // A keystroke without a scan code leaves the index without a choice.
        if (key == 0) return false;
        if (startsQuery(keystroke)) {
            const FilterEnd end = runFilter(keystroke);
            if (end == FilterEnd::Chosen) return true;
            if (end == FilterEnd::Left) return false;
            // The page the query was typed over comes back.
            drawStatus(INDEX_STATUS);
            state.recordNumber = pageFirst;
            fillPage(firstRow, INDEX_FIRST_COLUMN, uint8_t(firstRow + INDEX_PAGE_ROWS));
            row = firstRow;
            column = INDEX_FIRST_COLUMN;
            helpdata::paintWordAttr(row, column, program::patchBlock().selectAttr);
            continue;
        }

        if (key == platform::SCAN_UP) {
            if (row > firstRow) newRow--;
            else key = platform::SCAN_PGUP;
        }
        if (key == platform::SCAN_DOWN) {
            if (row < firstRow + INDEX_PAGE_ROWS - 1) newRow++;
            else key = platform::SCAN_PGDN;
        }
        if (key == platform::SCAN_LEFT && column > INDEX_FIRST_COLUMN) newColumn = uint8_t(column - INDEX_COLUMN_STEP);
        if (key == platform::SCAN_RIGHT && column < INDEX_WRAP_COLUMN) newColumn = uint8_t(column + INDEX_COLUMN_STEP);
        if (key == platform::SCAN_PGUP) {
            if (int32_t(state.recordNumber) > PAGE_BACK_RECORDS) {
                newStart = int32_t(state.recordNumber) - PAGE_BACK_RECORDS;
                redraw = true;
            } else {
                key = platform::SCAN_HOME;
            }
        }
        if (key == platform::SCAN_PGDN) {
            newRow = firstRow;
            newColumn = INDEX_FIRST_COLUMN;
            newStart = int32_t(state.recordNumber);
            redraw = true;
        }
        if (key == platform::SCAN_HOME) {
            newRow = firstRow;
            newColumn = INDEX_FIRST_COLUMN;
            newStart = 1;
            redraw = true;
        }
        if (key == platform::SCAN_END) {
            newRow = firstRow;
            newColumn = INDEX_FIRST_COLUMN;
            int32_t count = int32_t(state.recordCount);
            newStart = count > INDEX_PAGE_ENTRIES - 1 ? count - (INDEX_PAGE_ENTRIES - 1) : 1;
            redraw = true;
        }
        if (key == platform::SCAN_ESC) return false;
        if (key == platform::SCAN_ENTER) return helpdata::copyScreenWord(row, column) != 0;

        if (newRow == row && newColumn == column && !redraw) continue;
        if (redraw) {
            state.recordNumber = newStart;
            if (fillPage(firstRow, INDEX_FIRST_COLUMN, uint8_t(firstRow + INDEX_PAGE_ROWS))) pageFirst = newStart;
        }
        if (helpdata::cellIsNonSpace(newRow, newColumn)) {
            helpdata::paintWordAttr(row, column, program::patchBlock().plainAttr);
            row = newRow;
            column = newColumn;
            helpdata::paintWordAttr(row, column, program::patchBlock().selectAttr);
        }
    }
}
}  // namespace

int fillPage(uint8_t row, uint8_t column, uint8_t endRow) {
    helpdata::PopupState& state = helpdata::popupState();
    bool written = false;
    char previous[helpformat::HDX_KEY_SIZE + 1] = "";
    while (int32_t(state.recordNumber) <= int32_t(state.recordCount) && row < endRow) {
        helpdata::readIndexRecord();
        state.recordNumber = int32_t(state.recordNumber) + 1;
        const helpformat::HelpIndexRecord& record = state.record;
        int n = entryLength(record);
        if (written && std::strncmp(previous, record.key, size_t(n)) == 0) continue;
        // The entry is ended in a copy: a 19-character key fills its field,
        // and a zero behind it would land on the record's end rule.
        std::memcpy(previous, record.key, size_t(n));
        previous[n] = '\0';
        if (!written) clearInterior(workingTopLeft(), workingBottomRight());
        putText(row, column, program::patchBlock().textColour, previous);
        ScreenPos saved = state.savedCursor;
        setCursor(posRow(saved), posColumn(saved));
        written = true;
        nextPlace(row, column);
    }
    return written ? 1 : 0;
}

bool browseIndex(int16_t start) {
    extrasState().pickedRecord = 0;
    drawStatus(INDEX_STATUS);
    const bool result = browseLoop(start);
    drawStatus(TOPIC_STATUS);
    return result;
}

}  // namespace viewer
