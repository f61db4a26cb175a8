// The viewer: topics shown one after another in the window, and every key
// acted on until the user leaves with Esc or F1.
#pragma once
#include <cstdint>

namespace viewer {

// Single line steps of PgUp and PgDn.
constexpr int PAGE_STEPS = 13;

// Opens the window on the topic at the Help file's current offset and
// returns when the user leaves the viewer.
void runViewer(int helpHandle);
// The same, opening with the help index at `recordNumber` (0 counts as 1).
void runViewerAtIndex(int16_t recordNumber);

// One topic's keys; returns with restartTopic telling whether a new topic
// was chosen.
void keyLoop();

void lineUp(uint8_t key);
void lineDown(uint8_t key);
void cursorLeft();
void cursorRight();
void pageUp();
void pageDown();
void topicHome();
void topicEnd();
// F7, F8 and Enter: 0 when a new topic was chosen, 1 when nothing changed.
int priorTopic();
int nextTopic();
int helpOnWord();

// The Help file at record's topic, the TMP stack emptied, the view reset
// and restartTopic set.
void goToTopic();
// Moves the file `n` bytes back; false (and the file left where it is) for
// handle 0 or when fewer than `n` bytes lie before the position.
bool stepBack(int handle, int32_t n);

}  // namespace viewer
