// Where the viewer window stands for a test to look: the frame's top row
// decides the rest.
#pragma once
#include <string>
#include <vector>

#include "popup_rig.h"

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
inline std::string textRow(const Snapshot& shot, int row) {
    std::string s = shot.text(row, 4, 72);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The seven text rows of the window.
inline std::vector<std::string> textRows(const Snapshot& shot, const WindowRows& window) {
    std::vector<std::string> rows;
    for (int r = window.textTop(); r <= window.textBottom(); r++) rows.push_back(textRow(shot, r));
    return rows;
}

// The seven lines of a numbered topic (numberedTopic) from line `first` on,
// the heading shown as a space and its key.
inline std::vector<std::string> numberedLines(const std::string& key, int first) {
    std::vector<std::string> rows;
    for (int n = first; n < first + 7; n++) {
        char line[32];
        std::snprintf(line, sizeof(line), "%s %02d", key.c_str(), n);
        rows.push_back(n == 1 ? " " + key : line);
    }
    return rows;
}

inline std::string statusText(const Snapshot& shot, const WindowRows& window) {
    return shot.text(window.frameTop, 6, 54);
}
