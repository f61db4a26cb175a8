/*
 * Searches the topic from its start for every request and moves the window to the match chosen.
 * findPrompt edits the text kept in the extras state and searches from the top line, while
 * findAgain goes on from the match recorded there. Both end in findFrom, which has scanTopic
 * gather the candidates, picks one by direction and passes it to showMatch. showMatch records the
 * place that the next findAgain starts from.
 */
#include "viewer/topic_find.h"

#include <cstring>

#include "helpdata/popup_state.h"
#include "helpdata/topic_scan.h"
#include "platform/scan_codes.h"
#include "program/patch_block.h"
#include "viewer/extra_keys.h"
#include "viewer/extras_state.h"
#include "viewer/screen_keys.h"
#include "viewer/status_prompt.h"
#include "viewer/topic_lines.h"
#include "viewer/window.h"

namespace viewer {

namespace {
constexpr char FIND_LABEL[] = "Find: ";

struct Place {
    int32_t line = -1;
    int column = -1;
    bool found() const { return line >= 0; }
};

bool before(int32_t lineA, int columnA, int32_t lineB, int columnB) {
    return lineA < lineB || (lineA == lineB && columnA < columnB);
}

// One pass over the topic gives the matches nearest to a place on either
// side and the first and last of all, for the wrap.
struct Matches {
    Place first, last, after, before;
};

// A match exactly at (line, column) counts as after, not before. With matches at (2,5), (4,0) and
// (9,3) and the place (4,0), after is (4,0), before and first are (2,5), and last is (9,3).
Matches scanTopic(const char* text, int32_t line, int column) {
    helpdata::PopupState& state = helpdata::popupState();
    Matches found;
    helpdata::TopicScan scan;
    helpdata::beginScan(scan, helpdata::fileHandle(state.helpHandle), int32_t(uint32_t(state.topicStart)), 0, true,
                        state.topicEndRule);
    helpdata::ScannedLine scanned;
    while (helpdata::nextLine(scan, scanned)) {
        // Moving on by one character, not by the text's length, also finds overlapping matches:
        // "aa" in "aaa" at 0 and 1.
        for (int at = helpdata::findText(scanned.text, text, 0); at >= 0;
             at = helpdata::findText(scanned.text, text, at + 1)) {
            const Place place{scanned.number, at};
            if (!found.first.found()) found.first = place;
            found.last = place;
            if (!found.after.found() && !before(place.line, place.column, line, column)) found.after = place;
            // Overwritten by each match short of the place, so the nearest one remains; after
            // keeps the first it gets.
            if (before(place.line, place.column, line, column)) found.before = place;
        }
    }
    helpdata::finishScan(scan);
    return found;
}

void showMatch(const Place& place) {
    ExtrasState& extras = extrasState();
    scrollToLine(place.line);
    drawLines();
    // Painted after drawLines, which draws the same rows and would cover the colour.
    paintText(place.line, place.column, extras.findLength, program::patchBlock().selectAttr);
    placeCursor(place.line, place.column);
    extras.matchShown = 1;
    extras.matchLine = uint32_t(place.line);
    extras.matchColumn = uint8_t(place.column);
}

// The search from (line, column) on, or back from it; wraps with a click.
bool findFrom(int32_t line, int column, bool forward) {
    const ExtrasState& extras = extrasState();
    if (extras.findLength == 0) {
        click();
        return false;
    }
    const Matches found = scanTopic(extras.findText, line, column);
    const Place& near = forward ? found.after : found.before;
    const Place& wrapped = forward ? found.first : found.last;
    if (near.found()) {
        showMatch(near);
        return true;
    }
    // Sounds for a wrap as well as for no match. A lone match that is already shown wraps to
    // itself.
    click();
    if (!wrapped.found()) return false;
    showMatch(wrapped);
    return true;
}
}  // namespace

bool findFromTop() { return findFrom(topLineNumber(), 0, true); }

void findAgain(bool forward) {
    const ExtrasState& extras = extrasState();
    if (!extras.matchShown) {
        // Backward from column 0 of the top line, matches on that line are passed over and the
        // search goes to the lines above.
        if (forward) findFromTop();
        else findFrom(topLineNumber(), 0, false);
        return;
    }
    const int32_t line = int32_t(uint32_t(extras.matchLine));
    // The extra column steps past the shown match, which would otherwise be found again. Backward
    // needs none, as before excludes the place itself.
    if (forward) findFrom(line, extras.matchColumn + 1, true);
    else findFrom(line, extras.matchColumn, false);
}

void findPrompt() {
    ExtrasState& extras = extrasState();
    // The last text is offered again: Enter finds it, Backspace edits it,
    // and a character typed first starts a new one.
    bool offered = extras.findLength > 0;
    for (;;) {
        drawPrompt(FIND_LABEL, extras.findText, true);
        const uint16_t key = waitKey();
        const uint8_t scan = platform::scanCodeOf(key);
        if (scan == platform::SCAN_ESC || scan == 0) break;
        if (scan == platform::SCAN_ENTER || scan == SCAN_F3) {
            drawStatus(TOPIC_STATUS);
            // Cleared first, so that after a failed search findAgain starts from the top line and
            // not from a match of the former text.
            extras.matchShown = 0;
            findFromTop();
            return;
        }
        // With "abc" offered, typing x gives "x", but Backspace and then x gives "abx". The edits
        // go straight into the kept text, so they remain after Esc.
        if (offered && isPrintable(characterOf(key))) {
            extras.findText[0] = '\0';
            extras.findLength = 0;
        }
        offered = false;
        editText(extras.findText, extras.findLength, QUERY_SIZE, key, isPrintable);
    }
    drawStatus(TOPIC_STATUS);
}

}  // namespace viewer
