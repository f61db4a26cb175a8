/*
 * Holds the byte-level rules for keys, index records and raw topic lines, with no state between
 * calls. A raw line is first measured, which fixes how many bytes belong to it, then expanded to
 * text, and that text can be classified as a heading or not. Measuring and expanding read the same
 * codes, a space run and a high bit that stands for a leading space, so a change to one has to be
 * made in the other.
 */
#include "helpdata/line_decoding.h"

#include <cstring>

namespace helpdata {

bool isWordChar(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) return true;
    // strchr also finds the string's closing NUL, so a zero byte has to be ruled out first.
    return u != 0 && std::strchr(WORD_PUNCTUATION, u) != nullptr;
}

// "dir/w" becomes "DIR" with a NUL in place of the slash, and the result is 3.
int normaliseWord(char* text, int maxLength) {
    int length = 0;
    while (length < maxLength && isWordChar(text[length])) {
        if (text[length] >= 'a' && text[length] <= 'z') text[length] = char(text[length] - 'a' + 'A');
        length++;
    }
    if (length < maxLength) text[length] = '\0';
    return length;
}

void restoreCtrlZBytes(HelpIndexRecord& record) {
    // Mask 0x05 restores bytes 0 and 2 of the offset; the upper four bits are ignored.
    for (int bit = 0; bit < 4; bit++) {
        if (record.ctrlZMask & (1 << bit)) record.topicOffset.b[bit] = 0x1A;
    }
}

int expandLine(const uint8_t* raw, int rawCount, char* out, int outSize) {
    const int room = outSize >= 2 ? outSize - 2 : 0;
    int length = 0;
    // Counts characters that no longer fit as well, which is how the uncut length comes about.
    auto put = [&](char c) {
        if (length < room) out[length] = c;
        length++;
    };
    for (int i = 0; i < rawCount;) {
        const uint8_t b = raw[i];
        if (b == '\n' || b == 0) break;
        // Tested before the high-bit case, which 0xFF would also satisfy.
        if (b == SPACE_RUN_BYTE) {
            // A line feed in the count's place still ends the line, as the
            // line's length is measured to the first line feed.
            if (i + 1 >= rawCount || raw[i + 1] == '\n') break;
            // The low seven bits are the count: 0x05 and 0x85 both give five spaces.
            for (int n = raw[i + 1] & 0x7F; n > 0; n--) put(' ');
            i += 2;
        } else if (b >= 0x80) {
            // A high bit packs a space and a character into one byte: 0xC1 gives " A".
            put(' ');
            put(char(b & 0x7F));
            i++;
        } else {
            put(char(b));
            i++;
        }
    }
    if (outSize >= 2) {
        const int stored = length < room ? length : room;
        out[stored] = '\n';
        out[stored + 1] = '\0';
    } else if (outSize == 1) {
        out[0] = '\0';
    }
    return length;
}

int measureRawLine(const uint8_t* raw, int rawCount) {
    int text = 0;
    bool visible = true;
    for (int i = 0; i < rawCount;) {
        const uint8_t b = raw[i];
        if (b == '\n') return i + 1;
        int size = 1;
        int chars = 1;
        if (b == SPACE_RUN_BYTE) {
            if (i + 1 >= rawCount) {
                // The run's count lies beyond what was read: keep the pair
                // whole for the next piece, unless the file ends here.
                return rawCount >= TOPIC_LINE_MAX_RAW && i > 0 ? i : rawCount;
            }
            if (raw[i + 1] == '\n') return i + 2;
            size = 2;
            chars = raw[i + 1] & 0x7F;
        } else if (b >= 0x80) {
            chars = 2;
        } else if (b == 0) {
            // Bytes after a NUL still belong to the line up to its line feed, but add no text.
            visible = false;
        } else if (b == '\r' && i + 1 < rawCount && raw[i + 1] == '\n') {
            chars = 0;
        }
        if (!visible) chars = 0;
        // After 70 plain characters a run of 10 spaces would make 80, so the piece ends before the
        // run. The test on i lets an overlong first run through; otherwise the result would be 0
        // and the reader would make no progress.
        if (i > 0 && text + chars > TOPIC_LINE_MAX_TEXT) return i;
        text += chars;
        i += size;
    }
    return rawCount;
}

int classifyLine(const char* line, int endRule) {
    int cls = LINE_PLAIN;
    for (int i = 0; line[i] != '\0'; i++) {
        // Only the first "%%" decides. "%%COPY" gives 0 under end rule 0 and 1 under end rule 1,
        // while "%% COPY" stays plain.
        if (line[i] == '%' && line[i + 1] == '%') {
            const char after = line[i + 2];
            if (after != ' ' && after != '\0' && after != '\n') {
                cls = (i == 0 && endRule == 0) ? LINE_HEADING_AT_START : LINE_HEADING;
            }
            break;
        }
    }
    // The length test proves that column 69 lies before the NUL, so a shorter line is not read
    // past its end.
    if (strnlen(line, NO_BOUNDARY_COLUMN + 1) == NO_BOUNDARY_COLUMN + 1 && line[NO_BOUNDARY_COLUMN] == '_') {
        cls = LINE_PLAIN;
    }
    return cls;
}

}  // namespace helpdata
