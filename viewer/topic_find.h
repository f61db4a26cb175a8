// Find in the topic on show: a text typed into the status line, each line
// holding it (case ignored) brought to the window's top row in turn, the
// match shown in the selection colour with the viewer's cursor on it.
#pragma once

namespace viewer {

// The prompt in the status line: typing edits the text, Enter (or F3) finds
// it from the top line on, Esc leaves the prompt alone.
void findPrompt();
// The next match after the one shown (forward) or the one before it; from
// the top line when none is shown. Past the end or the start it wraps with
// a click; with no match at all, a click and nothing moves.
void findAgain(bool forward);
// A search that found its text from the top line on; false (and a click)
// when the topic does not hold it.
bool findFromTop();

}  // namespace viewer
