// References in the topic on show: words that are keys of the help file
// leading to another topic, and manual-page references name(n). Tab puts
// the viewer's cursor on the next one, Shift+Tab on the one before.
#pragma once

namespace viewer {

// The start of a reference in `line` at or after `from` (before `before`
// for the last one before it), or -1; `width` is how many columns the
// window shows of a line, beyond which a word is not offered.
int nextReferenceIn(const char* line, int from, int width);
int lastReferenceIn(const char* line, int before, int width);

// Moves the cursor to the next reference after it (forward) or the one
// before it, scrolling it to the top row when it is out of view; a click
// when there is none.
void stepReference(bool forward);

}  // namespace viewer
