// The progress bar of a build from manual pages, drawn in place on standard
// error: pages done of total, a bar, the rate and the time left.
#pragma once
#include <chrono>
#include <string>

namespace manpages {

// The bar's line, fitted into `columns`.
std::string progressLine(int done, int total, double seconds, int columns);

class ProgressBar {
public:
    void draw(int done, int total);
    // Takes the bar off the line, leaving the cursor at its start.
    void erase();

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    bool drawn_ = false;
};

}  // namespace manpages
