// Reading ahead in the Help file without moving the topic reader: lines
// taken as the reader takes them (the same pieces, the same end of a topic),
// through the viewer's read buffer, a buffer's worth of the file at a time.
// The file's position is put back when the scan is finished.
#pragma once
#include <cstdint>

#include "helpformat/help_records.h"

namespace helpdata {

struct TopicScan {
    int handle = 0;
    int32_t kept = 0;         // the file's position before the scan
    int32_t bufferStart = 0;  // file offset of the buffer's first byte
    int32_t bufferFill = -1;  // -1: nothing read yet
    int32_t position = 0;     // file offset of the next line
    int32_t line = 0;         // the next line's number in its topic, from 0
    bool topicEnds = false;   // a boundary line ends the scan, as it ends a topic
    uint8_t endRule = 0;
};

// One line as the window shows it: decoded, heading markers rewritten, the
// carriage return left out.
struct ScannedLine {
    int32_t offset = 0;
    int32_t number = 0;
    bool headingAtStart = false;  // "%%X" at column 0: where a topic may start
    char text[helpformat::TOPIC_LINE_MAX_TEXT + 2] = {};
};

// Starts at `offset`, the line numbered `line` of its topic. With
// `topicEnds` a line from the eighth on that is a boundary under `endRule`
// ends the scan.
void beginScan(TopicScan& scan, int handle, int32_t offset, int32_t line, bool topicEnds, uint8_t endRule);
// The next line; false at the end of the file or the topic.
bool nextLine(TopicScan& scan, ScannedLine& out);
// Puts the file back where the scan found it.
void finishScan(const TopicScan& scan);

// The column of the first case-blind occurrence of `text` in `line` at or
// after `from`, or -1.
int findText(const char* line, const char* text, int from);

}  // namespace helpdata
