/*
 * Reads the viewer window's rows off a snapshot and builds the lines a numbered topic should show
 * there, so that tests can compare the two.
 */
#include "tests/support/viewer_geometry.h"

#include <cstdio>

std::string textRow(const Snapshot& shot, int row) {
    std::string s = shot.text(row, 4, 72);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, which leaves an empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

std::vector<std::string> textRows(const Snapshot& shot, const WindowRows& window) {
    std::vector<std::string> rows;
    for (int r = window.textTop(); r <= window.textBottom(); r++) rows.push_back(textRow(shot, r));
    return rows;
}

std::vector<std::string> numberedLines(const std::string& key, int first) {
    std::vector<std::string> rows;
    for (int n = first; n < first + 7; n++) {
        char line[32];
        std::snprintf(line, sizeof(line), "%s %02d", key.c_str(), n);
        rows.push_back(n == 1 ? " " + key : line);
    }
    return rows;
}

std::string statusText(const Snapshot& shot, const WindowRows& window) { return shot.text(window.frameTop, 6, 54); }
