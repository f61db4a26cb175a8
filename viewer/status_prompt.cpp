/*
 * Builds a bracketed input line and edits the text behind it one keystroke at a time. The caller
 * owns the text and its length, and redraws after each edit.
 */
#include "viewer/status_prompt.h"

#include <cstring>

#include "helpdata/popup_state.h"
#include "viewer/extra_keys.h"
#include "viewer/screen_area.h"
#include "viewer/window.h"

namespace viewer {

void drawPrompt(const char* label, const char* text, bool cursor) {
    char status[STATUS_TEXT_LENGTH + 1];
    std::memset(status, ' ', STATUS_TEXT_LENGTH);
    status[STATUS_TEXT_LENGTH] = '\0';
    status[0] = '[';
    status[STATUS_TEXT_LENGTH - 1] = ']';
    const int labelLength = int(std::strlen(label));
    std::memcpy(status + 2, label, size_t(labelLength));
    // Room for the text and the cursor behind it, before " ]".
    const int room = STATUS_TEXT_LENGTH - 4 - labelLength - 1;
    // With the 6-character label "Find: ", room is 54 - 4 - 6 - 1 = 43. A text of 50 then starts
    // at its character 7, and the cursor stays at offset 51, before the closing blank and bracket.
    const int length = int(std::strlen(text));
    const int shown = length < room ? length : room;
    std::memcpy(status + 2 + labelLength, text + (length - shown), size_t(shown));
    drawStatus(status);
    if (cursor) {
        const uint8_t row = posRow(helpdata::popupState().frameTopLeft);
        setCursor(row, uint8_t(STATUS_COLUMN + 2 + labelLength + shown));
    }
}

bool editText(char* text, uint8_t& length, int size, uint16_t key, bool (*accepted)(char)) {
    if (platform::scanCodeOf(key) == SCAN_BACKSPACE) {
        if (length > 0) text[--length] = '\0';
        return true;
    }
    const char c = characterOf(key);
    if (!accepted(c)) return false;
    // One byte stays for the terminator, so a size of 4 holds three characters. A character that
    // no longer fits is dropped, yet still counts as handled.
    if (length + 1 < size) {
        text[length++] = c;
        text[length] = '\0';
    }
    return true;
}

// Bytes from 0x80 up fail one of the two tests whether char is signed or not.
bool isPrintable(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace viewer
