/*
 * Narrows the help index to the entries that match a query typed key by key. runFilter hands each
 * keystroke first to move, which shifts the selection or the page, and then to editText; a changed
 * query goes through relist, which builds the match list anew and draws its first page. The query
 * is in the shared ExtrasState and the matches are in matchList, while the FilterView belongs to a
 * single run. On Enter, choose leaves its result in shared state before runFilter empties the
 * query.
 */
#include "viewer/index_filter.h"

#include <cstring>

#include "helpdata/index_scan.h"
#include "helpdata/key_filter.h"
#include "helpdata/popup_state.h"
#include "helpdata/text_search.h"
#include "helpdata/word_capture.h"
#include "helpformat/line_decoding.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"
#include "viewer/extra_keys.h"
#include "viewer/extras_state.h"
#include "viewer/index_browser.h"
#include "viewer/screen_area.h"
#include "viewer/screen_buffer.h"
#include "viewer/screen_keys.h"
#include "viewer/status_prompt.h"
#include "viewer/window.h"

namespace viewer {

namespace {
constexpr char TEXT_QUERY = '~';
constexpr char QUERY_LABEL[] = "Keys: ";
// The closing 0 is compared like the other values, so indexActsOn is true for a keystroke without
// a scan code, and such a keystroke cannot begin a query.
constexpr uint8_t INDEX_KEYS[] = {platform::SCAN_UP,
                                  platform::SCAN_DOWN,
                                  platform::SCAN_LEFT,
                                  platform::SCAN_RIGHT,
                                  platform::SCAN_PGUP,
                                  platform::SCAN_PGDN,
                                  platform::SCAN_HOME,
                                  platform::SCAN_END,
                                  platform::SCAN_ESC,
                                  platform::SCAN_ENTER,
                                  0};

bool indexActsOn(uint8_t scan) {
    for (uint8_t bound : INDEX_KEYS)
        if (scan == bound) return true;
    return false;
}

bool textQuery() { return extrasState().query[0] == TEXT_QUERY; }

// The rule follows the query's present first character, so it is worked out anew at each call: a
// text search takes printable characters, a key query word characters alone.
bool acceptedInQuery(char c) { return textQuery() ? isPrintable(c) : helpformat::isWordChar(c); }

// The filtered list and the page of it on show.
struct FilterView {
    int count = 0;
    int pageStart = 0;  // position in the list of the page's first entry
    // Row and column are screen coordinates, not list positions. relist sets the row before the
    // first page is drawn.
    uint8_t row = 0;    // the selection
    uint8_t column = INDEX_FIRST_COLUMN;
};

// Entries run across the three columns first, then down. With pageStart 21, the second row and
// column 56 this gives 21 + 3 + 46 / 23 = 26. The column must be 10, 33 or 56, or the division
// rounds down to a place further left.
int positionOf(const FilterView& view, uint8_t row, uint8_t column) {
    return view.pageStart + (row - textTopRow()) * 3 + (column - INDEX_FIRST_COLUMN) / INDEX_COLUMN_STEP;
}

// The entries of the page, as fillPage writes them; the cursor rests where
// the application's was.
void drawPage(const FilterView& view) {
    clearInterior(workingTopLeft(), workingBottomRight());
    uint8_t row = textTopRow();
    uint8_t column = INDEX_FIRST_COLUMN;
    const platform::Le16* list = matchList();
    for (int k = view.pageStart; k < view.count && k < view.pageStart + INDEX_PAGE_ENTRIES; k++) {
        // The record number is widened as unsigned, so that one of 32768 or more does not turn
        // negative.
        helpformat::HelpIndexRecord record{};
        if (!helpdata::peekIndexRecord(int32_t(uint16_t(list[k])), record)) continue;
        // A key may fill all its bytes with word characters and have no end mark, hence the extra
        // byte for the terminator.
        char entry[helpformat::HDX_KEY_SIZE + 1];
        int n = 0;
        while (n < helpformat::HDX_KEY_SIZE && helpformat::isWordChar(record.key[n])) {
            entry[n] = record.key[n];
            n++;
        }
        entry[n] = '\0';
        putText(row, column, program::patchBlock().textColour, entry);
        // The columns run 10, 33, 56: 33 is still left of the wrap column and steps on to 56,
        // while 56 lies past it and starts the next row.
        if (column > INDEX_WRAP_COLUMN) {
            column = INDEX_FIRST_COLUMN;
            row++;
        } else {
            column = uint8_t(column + INDEX_COLUMN_STEP);
        }
    }
    const ScreenPos saved = helpdata::popupState().savedCursor;
    setCursor(posRow(saved), posColumn(saved));
    if (view.count > 0) helpdata::paintWordAttr(view.row, view.column, program::patchBlock().selectAttr);
}

// A changed query goes back to the first entry, because the old page start and selection may lie
// past the end of the new list. The text search is given the query without its leading '~'.
void relist(FilterView& view) {
    const ExtrasState& extras = extrasState();
    view.count = textQuery() ? helpdata::searchTopicsText(extras.query + 1) : helpdata::filterKeys(extras.query);
    view.pageStart = 0;
    view.row = textTopRow();
    view.column = INDEX_FIRST_COLUMN;
    drawPrompt(QUERY_LABEL, extras.query, false);
    drawPage(view);
}

// The arrow and paging keys over the list, as the index moves over its
// records; true when the key was one of them.
bool move(FilterView& view, uint8_t key) {
    const uint8_t firstRow = textTopRow();
    uint8_t row = view.row;
    uint8_t column = view.column;
    int pageStart = view.pageStart;
    // A step off the page is carried out by rewriting the key, so the order of these tests
    // matters: Up on the top row becomes PgUp, and on the first page PgUp becomes Home further
    // down.
    if (key == platform::SCAN_UP) {
        if (row > firstRow) row--;
        else key = platform::SCAN_PGUP;
    }
    if (key == platform::SCAN_DOWN) {
        if (row < firstRow + INDEX_PAGE_ROWS - 1) row++;
        else key = platform::SCAN_PGDN;
    }
    if (key == platform::SCAN_LEFT && column > INDEX_FIRST_COLUMN) column = uint8_t(column - INDEX_COLUMN_STEP);
    if (key == platform::SCAN_RIGHT && column < INDEX_WRAP_COLUMN) column = uint8_t(column + INDEX_COLUMN_STEP);
    if (key == platform::SCAN_PGUP) {
        // After End the page start need not be a multiple of 21. With 50 entries End gives 29,
        // PgUp then gives 8, and the next PgUp turns into Home and gives 0.
        if (pageStart >= INDEX_PAGE_ENTRIES) pageStart -= INDEX_PAGE_ENTRIES;
        else key = platform::SCAN_HOME;
    }
    if (key == platform::SCAN_PGDN && pageStart + INDEX_PAGE_ENTRIES < view.count) pageStart += INDEX_PAGE_ENTRIES;
    if (key == platform::SCAN_HOME) pageStart = 0;
    if (key == platform::SCAN_END) pageStart = view.count > INDEX_PAGE_ENTRIES ? view.count - INDEX_PAGE_ENTRIES : 0;
    if (key == platform::SCAN_HOME || key == platform::SCAN_END || key == platform::SCAN_PGDN) {
        row = firstRow;
        column = INDEX_FIRST_COLUMN;
    }
    const bool paging = key == platform::SCAN_PGUP || key == platform::SCAN_PGDN || key == platform::SCAN_HOME ||
                        key == platform::SCAN_END;
    // Nothing moved. A key of the index, such as Left in the first column, still counts as
    // handled, so that runFilter does not offer it to editText.
    if (!paging && row == view.row && column == view.column) return indexActsOn(key);
    FilterView moved = view;
    moved.pageStart = pageStart;
    // A place past the last entry is refused. With 5 entries, Down from the third place of the top
    // row would lead to position 5, so the selection stays where it was.
    if (positionOf(moved, row, column) < view.count) {
        moved.row = row;
        moved.column = column;
    } else if (pageStart != view.pageStart) {
        moved.row = firstRow;
        moved.column = INDEX_FIRST_COLUMN;
    }
    if (paging) {
        view = moved;
        drawPage(view);
        return true;
    }
    // The page is unchanged by a single step, so repainting the two words is enough.
    if (moved.row != view.row || moved.column != view.column) {
        helpdata::paintWordAttr(view.row, view.column, program::patchBlock().plainAttr);
        view = moved;
        helpdata::paintWordAttr(view.row, view.column, program::patchBlock().selectAttr);
    }
    return true;
}

// The entry under the selection becomes the choice: its word as the index
// gives it, looked up as any key chosen in the index is; for a text search
// the topic's own record, since its key may lead elsewhere first, and the
// find that opens it.
bool choose(const FilterView& view) {
    // In an empty list position 0 is already past the end, so Enter does nothing there.
    if (positionOf(view, view.row, view.column) >= view.count) return false;
    if (!helpdata::copyScreenWord(view.row, view.column)) return false;
    ExtrasState& extras = extrasState();
    if (textQuery()) {
        extras.pickedRecord = matchList()[positionOf(view, view.row, view.column)];
        // The search text is copied here because runFilter clears the query as soon as the choice
        // is made.
        std::strcpy(extras.findText, extras.query + 1);
        extras.findLength = uint8_t(std::strlen(extras.findText));
        extras.findOnOpen = 1;
    }
    return true;
}

void clearQuery() {
    ExtrasState& extras = extrasState();
    extras.query[0] = '\0';
    extras.queryLength = 0;
}
}  // namespace

bool startsQuery(uint16_t key) {
    const uint8_t scan = platform::scanCodeOf(key);
    const char c = characterOf(key);
    return !indexActsOn(scan) && (helpformat::isWordChar(c) || c == TEXT_QUERY);
}

// The first key must have passed startsQuery, since its character is stored unchecked.
FilterEnd runFilter(uint16_t firstKey) {
    ExtrasState& extras = extrasState();
    clearQuery();
    extras.query[extras.queryLength++] = characterOf(firstKey);
    extras.query[extras.queryLength] = '\0';
    FilterView view;
    relist(view);
    for (;;) {
        const uint16_t key = waitKey();
        const uint8_t scan = platform::scanCodeOf(key);
        // This test has to come before move, which would report scan code 0 as handled and keep
        // the loop waiting.
        if (scan == 0) {
            clearQuery();
            return FilterEnd::Left;
        }
        if (scan == platform::SCAN_ESC) {
            clearQuery();
            return FilterEnd::Cleared;
        }
        if (scan == platform::SCAN_ENTER) {
            if (choose(view)) {
                clearQuery();
                return FilterEnd::Chosen;
            }
            continue;
        }
        if (move(view, scan)) continue;
        if (!editText(extras.query, extras.queryLength, QUERY_SIZE, key, acceptedInQuery)) continue;
        // The query is already empty here, so clearQuery is not needed.
        if (extras.queryLength == 0) return FilterEnd::Cleared;
        relist(view);
    }
}

}  // namespace viewer
