#include "viewer/references.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "helpdata/key_lookup.h"
#include "helpdata/popup_state.h"
#include "helpdata/topic_scan.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "viewer/extras_state.h"
#include "viewer/screen_keys.h"
#include "viewer/topic_lines.h"
#include "viewer/window.h"

namespace viewer {

namespace {
int32_t topicStart() { return int32_t(uint32_t(helpdata::popupState().topicStart)); }

// The words looked up in one step, with their answers: prose repeats its
// words, and each look-up reads a dozen index records. The memo lives in
// the bytes of the index's match list, which only the index uses.
struct WordMemo {
    char word[helpformat::HDX_KEY_SIZE + 1];  // upper-cased; empty: a free slot
    uint8_t leads;
};
constexpr int MEMO_SLOTS = LIST_AREA_BYTES / sizeof(WordMemo);
constexpr int MEMO_PROBES = 4;

WordMemo* memo() { return reinterpret_cast<WordMemo*>(extrasBytes(LIST_AREA_OFFSET, LIST_AREA_BYTES)); }

void forgetWords() { std::memset(memo(), 0, MEMO_SLOTS * sizeof(WordMemo)); }

bool leadsElsewhere(const char* word) {
    char upper[helpformat::HDX_KEY_SIZE + 1];
    uint32_t hash = 0;
    int n = 0;
    for (; word[n]; n++) {
        upper[n] = char(std::toupper(uint8_t(word[n])));
        hash = hash * 31 + uint8_t(upper[n]);
    }
    upper[n] = '\0';
    WordMemo* slots = memo();
    for (int probe = 0; probe < MEMO_PROBES; probe++) {
        WordMemo& slot = slots[(hash + uint32_t(probe)) % MEMO_SLOTS];
        if (slot.word[0] == '\0') {
            std::memcpy(slot.word, upper, sizeof(upper));
            slot.leads = helpdata::keyLeadsElsewhere(upper, topicStart()) ? 1 : 0;
            return slot.leads != 0;
        }
        if (std::strcmp(slot.word, upper) == 0) return slot.leads != 0;
    }
    return helpdata::keyLeadsElsewhere(upper, topicStart());
}

// name(n): a word, an opening parenthesis, a digit, letters or digits, a
// closing one.
bool manualReference(const char* line, int end) {
    if (line[end] != '(' || !std::isdigit(uint8_t(line[end + 1]))) return false;
    int at = end + 2;
    while (std::isalnum(uint8_t(line[at]))) at++;
    return line[at] == ')';
}

// A word that leads to another topic, or a manual page named with its
// section that is not the topic's own (its heading is one).
bool isReference(const char* line, int start, int end) {
    const bool manual = manualReference(line, end);
    // A full stop or dash ending a sentence or a line is not part of a key.
    while (end > start && (line[end - 1] == '.' || line[end - 1] == '-')) end--;
    if (end - start > helpformat::HDX_KEY_SIZE || end == start) return manual;
    char word[helpformat::HDX_KEY_SIZE + 1];
    std::memcpy(word, line + start, size_t(end - start));
    word[end - start] = '\0';
    if (manual) return helpdata::recordOfKeyAt(word, topicStart()) == 0;
    return leadsElsewhere(word);
}

// Calls `visit` with the start and end of each word of the line; it gives
// false to stop.
template <class Visit>
void eachWord(const char* line, Visit visit) {
    int at = 0;
    while (line[at]) {
        if (!helpformat::isWordChar(line[at])) {
            at++;
            continue;
        }
        int end = at;
        while (helpformat::isWordChar(line[end])) end++;
        if (!visit(at, end)) return;
        at = end;
    }
}

void moveTo(int32_t line, int column) {
    if (!placeCursor(line, column)) {
        scrollToLine(line);
        drawLines();
        placeCursor(line, column);
    }
}
}  // namespace

int nextReferenceIn(const char* line, int from, int width) {
    int found = -1;
    eachWord(line, [&](int start, int end) {
        if (start >= width) return false;
        if (start >= from && isReference(line, start, end)) found = start;
        return found < 0;
    });
    return found;
}

int lastReferenceIn(const char* line, int before, int width) {
    int found = -1;
    eachWord(line, [&](int start, int end) {
        if (start >= before || start >= width) return false;
        if (isReference(line, start, end)) found = start;
        return true;
    });
    return found;
}

void stepReference(bool forward) {
    forgetWords();
    const int32_t line = cursorLine();
    const int column = cursorTextColumn();
    const int width = shownColumns();
    if (!forward) {
        char text[helpformat::TOPIC_LINE_MAX_TEXT + 2];
        for (int32_t number = line; number >= 0; number--) {
            if (!shownLineText(number, text)) continue;
            const int at = lastReferenceIn(text, number == line ? column : width, width);
            if (at >= 0) {
                moveTo(number, at);
                return;
            }
        }
        click();
        return;
    }
    // The word under the cursor is the one left, so a reference starts
    // after the cursor's word.
    helpdata::PopupState& state = helpdata::popupState();
    helpdata::TopicScan scan;
    helpdata::beginScan(scan, helpdata::fileHandle(state.helpHandle), topicStart(), 0, true, state.topicEndRule);
    helpdata::ScannedLine scanned;
    int32_t foundLine = -1;
    int foundColumn = -1;
    while (foundLine < 0 && helpdata::nextLine(scan, scanned)) {
        if (scanned.number < line) continue;
        int from = 0;
        if (scanned.number == line) {
            from = column;
            const int length = int(std::strlen(scanned.text));
            while (from < length && helpformat::isWordChar(scanned.text[from])) from++;
        }
        const int at = nextReferenceIn(scanned.text, from, width);
        if (at >= 0) {
            foundLine = scanned.number;
            foundColumn = at;
        }
    }
    helpdata::finishScan(scan);
    if (foundLine < 0) click();
    else moveTo(foundLine, foundColumn);
}

}  // namespace viewer
