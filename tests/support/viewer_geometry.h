// Where the viewer window stands for a test to look: the frame's top row
// decides the rest.
#pragma once
#include <string>
#include <vector>

#include "tests/support/popup_rig.h"

using namespace platform;

struct WindowRows {
    int frameTop;
    int frameBottom() const { return frameTop + 10; }
    int textTop() const { return frameTop + 2; }
    int textBottom() const { return frameTop + 8; }
};
constexpr WindowRows LOWER_WINDOW{13};
constexpr WindowRows UPPER_WINDOW{2};

// The text of columns 4 to 75 of a row, trailing blanks cut.
std::string textRow(const Snapshot& shot, int row);
// The seven text rows of the window.
std::vector<std::string> textRows(const Snapshot& shot, const WindowRows& window);
// The seven lines of a numbered topic (numberedTopic) from line `first` on,
// the heading shown as a space and its key.
std::vector<std::string> numberedLines(const std::string& key, int first);
// The 54 characters of the status line on the frame's top row.
std::string statusText(const Snapshot& shot, const WindowRows& window);
