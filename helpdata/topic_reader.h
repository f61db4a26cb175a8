// The lines of the shown topic: read forwards from the Help file into the
// ring of seven slots, each line that leaves the window's top pushed first
// onto the TMP file, a stack of 78-byte TopicLine records.
//
// Between calls the Help file stands at the start of the line after the
// window's bottom line, and the TMP file at 78 x the lines above the window,
// the records before it holding those lines.
#pragma once

namespace helpdata {

// Reads `count` lines into the slots from `firstSlot` on (never past slot
// 7). 1 when all were read; 0 at once while topicEnded is set, and 0 with
// topicEnded set when a line was not stored.
int readTopicLines(int handle, int firstSlot, int count);

// Reads the next line into `slot`: 1 when stored; 0 at the end of the file
// or, while scrolling, of the topic, or when the slot could not be saved.
// The file stays at the start of a line that was not stored. A line beyond
// 80 bytes or 76 decoded characters is taken in pieces that keep within
// both; only a space run too long on its own is cut.
int readTopicLine(int handle, int slot);

// While scrolling, pushes `slot` onto the TMP file, creating the file at the
// first push of a pop-up (error box 6 when it cannot be, 7 when a record is
// not written whole). 1 on success; nothing to do on the first fill.
int saveLineToTmp(int slot);

// The next or the prior slot becomes the top one, 7 wrapping to 1.
void ringForward();
void ringBack();

}  // namespace helpdata
