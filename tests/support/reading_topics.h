// A small help source for the viewer's later keys: a manual-like topic
// under two keys with a flag found on several lines and references to
// other topics, the topics it refers to, and keys that a query matches by
// their start or by their characters in order.
#pragma once
#include <string>
#include <vector>

#include "helpsource/help_writer.h"
#include "tests/support/popup_rig.h"

// The OPEN topic (keys OPEN and CREAT), line by line from 0.
std::vector<std::string> openTopicLines();
// OPEN, READ, CLOSE and the STR... keys, written in that order.
std::vector<helpsource::TopicSource> readingTopics();
// The screen after `chords`, pressed in the window popped up over "open"
// in the reading topics; Esc then closes it.
Snapshot afterKeysOverOpen(const std::vector<std::string>& chords);
