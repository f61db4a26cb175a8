/*
 * Walks the Help file line by line through a read buffer and searches the decoded lines for text.
 * beginScan notes the file's position, nextLine decodes one line at the scan's own position, and
 * finishScan seeks back, so it has to follow every beginScan, also when the scan is given up
 * early. The TopicScan holds the offsets, but the buffered bytes are shared by all scans.
 */
#include "helpdata/topic_scan.h"

#include <cctype>
#include <cstring>

#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "viewer/extras_state.h"
#include "viewer/screen_buffer.h"
#include "viewer/window.h"

namespace helpdata {

namespace {
// The reader stops only at the end of the file while a topic's first seven
// lines are read.
constexpr int32_t FIRST_FILL_LINES = 7;

// There is one buffer, and a scan does not notice when another refills it, so one scan has to be
// done with before the next begins.
uint8_t* buffer() { return viewer::extrasBytes(viewer::READ_BUFFER_OFFSET, viewer::READ_BUFFER_BYTES); }

// Bytes from the scan's position on in the buffer, refilled when fewer
// than a whole line's worth are there and the file may hold more.
int32_t available(TopicScan& scan) {
    // With bufferStart 1000, bufferFill 500 and position 1450, 50 bytes are left. That is less
    // than 80, so the buffer is read again from 1450, unless the last read came back short: then
    // the file has no more, and the 50 bytes are used as they are.
    const int32_t inBuffer = scan.bufferStart + scan.bufferFill - scan.position;
    const bool fileEndRead = scan.bufferFill >= 0 && scan.bufferFill < viewer::READ_BUFFER_BYTES;
    if (scan.position >= scan.bufferStart && inBuffer >= 0 &&
        (inBuffer >= helpformat::TOPIC_LINE_MAX_RAW || fileEndRead))
        return inBuffer;
    if (platform::dosSeek(scan.handle, scan.position, platform::SeekOrigin::Start) < 0) return 0;
    const int32_t got =
        platform::dosRead(scan.handle, viewer::extrasAddress(viewer::READ_BUFFER_OFFSET), viewer::READ_BUFFER_BYTES);
    scan.bufferStart = scan.position;
    scan.bufferFill = got < 0 ? 0 : got;
    return scan.bufferFill;
}

char lower(char c) { return char(std::tolower(uint8_t(c))); }

// The caller makes sure that the whole of `text` fits into the line from `at` on.
bool matchesAt(const char* line, const char* text, int at) {
    for (int i = 0; text[i]; i++)
        if (lower(line[at + i]) != lower(text[i])) return false;
    return true;
}
}  // namespace

void beginScan(TopicScan& scan, int handle, int32_t offset, int32_t line, bool topicEnds, uint8_t endRule) {
    scan = TopicScan{};
    scan.handle = handle;
    scan.kept = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    scan.position = offset;
    scan.line = line;
    scan.topicEnds = topicEnds;
    scan.endRule = endRule;
    scan.bufferStart = offset;
    // A fill of -1 makes the count in the buffer negative, which forces a read on the first call.
    scan.bufferFill = -1;
}

bool nextLine(TopicScan& scan, ScannedLine& out) {
    int32_t count = available(scan);
    if (count > helpformat::TOPIC_LINE_MAX_RAW) count = helpformat::TOPIC_LINE_MAX_RAW;
    if (count < 2) return false;
    const uint8_t* raw = buffer() + (scan.position - scan.bufferStart);
    const int length = helpformat::measureRawLine(raw, int(count));
    char decoded[helpformat::DECODED_LINE_SIZE];
    helpformat::expandLine(raw, length, decoded, helpformat::TOPIC_LINE_MAX_TEXT + 2);
    // The position has not moved yet, so calling again after this end gives false again.
    if (scan.topicEnds && scan.line >= FIRST_FILL_LINES &&
        helpformat::classifyLine(decoded, scan.endRule) == scan.endRule)
        return false;
    out.offset = scan.position;
    out.number = scan.line;
    // Judged on the decoded line, before the markers in the copy are rewritten.
    out.headingAtStart = helpformat::classifyLine(decoded, 0) == helpformat::LINE_HEADING_AT_START;
    int i = 0;
    for (; decoded[i] != '\n' && decoded[i] != '\0' && i < helpformat::TOPIC_LINE_MAX_TEXT + 1; i++)
        out.text[i] = decoded[i];
    out.text[i] = '\0';
    viewer::rewriteHeadingMarkers(out.text, int(sizeof(out.text)));
    char* cr = std::strchr(out.text, viewer::CARRIAGE_RETURN);
    if (cr) *cr = '\0';
    scan.position += length;
    scan.line++;
    return true;
}

void finishScan(const TopicScan& scan) {
    if (scan.kept >= 0) platform::dosSeek(scan.handle, scan.kept, platform::SeekOrigin::Start);
}

int findText(const char* line, const char* text, int from) {
    const int length = int(std::strlen(line));
    const int wanted = int(std::strlen(text));
    // An empty text would otherwise match at every column.
    if (wanted == 0) return -1;
    for (int at = from < 0 ? 0 : from; at + wanted <= length; at++)
        if (matchesAt(line, text, at)) return at;
    return -1;
}

}  // namespace helpdata
