// The keys the viewer window acts on beyond its first ones: find (F3,
// Ctrl+F, n, N, Shift+F3), back and forward (Backspace, Alt or Ctrl with
// Left and Right), zoom (F5), references (Tab, Shift+Tab) and their box
// (F2). None of them ends the key loop.
#pragma once
#include <cstdint>

namespace viewer {

void actOnLaterKey(uint16_t keystroke);

// The start of a topic in the key loop: the topic is remembered for a
// later jump, and a topic chosen from a text search shows its first match.
void startTopicKeys();

}  // namespace viewer
