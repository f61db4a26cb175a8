// Pure rules of the help data: word characters, key normalisation, the
// 0x1A mask of an index record, and the decoding, measuring and
// classification of one Help file line. No machine is needed.
#pragma once
#include <cstdint>

#include "helpdata/help_records.h"

namespace helpdata {

constexpr int DECODED_LINE_SIZE = 100;  // the reader's decoded-line buffer
constexpr uint8_t SPACE_RUN_BYTE = 0xFF;

// Classes of a decoded line for the end-of-topic test.
constexpr int LINE_HEADING_AT_START = 0;  // "%%X" at column 0 under end rule 0
constexpr int LINE_HEADING = 1;           // any other heading marker
constexpr int LINE_PLAIN = 2;             // never a boundary
constexpr int NO_BOUNDARY_COLUMN = 69;    // '_' there vetoes a boundary

// A letter, a digit or one of WORD_PUNCTUATION; never a byte of 0x80 up.
bool isWordChar(char c);

// Upper-cases the run of word characters at the start of `text` in place,
// ends it with a NUL over the first other character and returns its length.
// At most `maxLength` characters are looked at: a run that fills them gets
// no NUL written, so a full 19-byte key never spills into the next field.
int normaliseWord(char* text, int maxLength = HDX_KEY_SIZE);

// Writes 0x1A into each byte of topicOffset whose bit of ctrlZMask is set.
void restoreCtrlZBytes(HelpIndexRecord& record);

// Decodes the first `rawCount` bytes of a raw line up to its first line
// feed or its visible end (a NUL). At most outSize - 2 characters are
// stored, then a line feed and a NUL; `out` may be null when outSize is 0.
// Returns the length the decoded text has uncut, as snprintf does. A 0xFF
// with no count byte before the line feed decodes to nothing.
int expandLine(const uint8_t* raw, int rawCount, char* out, int outSize);

// How many of the `rawCount` bytes read at a line start make up the line:
// up to and including the first line feed. A line beyond the format's
// limits is taken in pieces, each ending before the byte that would make it
// longer than TOPIC_LINE_MAX_RAW bytes or its decoded text longer than
// TOPIC_LINE_MAX_TEXT characters (a carriage return before the line feed
// not counted); a space run is never cut in two, and one run too long on its
// own makes a piece by itself. Bytes without a line feed before the end of
// the file make up the last line.
int measureRawLine(const uint8_t* raw, int rawCount);

// LINE_HEADING_AT_START, LINE_HEADING or LINE_PLAIN for a decoded,
// NUL-terminated line under the given end rule (0 or 1).
int classifyLine(const char* line, int endRule);

}  // namespace helpdata
