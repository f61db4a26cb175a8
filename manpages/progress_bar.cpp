/*
 * Builds the bar as plain text in `progressLine`, apart from the terminal handling in
 * `ProgressBar`, which redraws one line of standard error. The width is asked for at each draw, so
 * a resized window is followed.
 */
#include "manpages/progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace manpages {

namespace {

constexpr int BAR_WIDTH = 24;
constexpr int DEFAULT_COLUMNS = 80;

int terminalColumns() {
    winsize size{};
    // The call fails when standard error is no terminal.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

}  // namespace

std::string progressLine(int done, int total, double seconds, int columns) {
    char counts[64];
    std::snprintf(counts, sizeof counts, "%d/%d pages ", done, total);
    // Widened to 64 bits before multiplying. 50 of 200 pages give 50 * 24 / 200 = 6 marks; a total
    // of 0 shows a full bar.
    const int filled = total > 0 ? int(int64_t(done) * BAR_WIDTH / total) : BAR_WIDTH;
    std::string bar = "[" + std::string(size_t(filled), '#') + std::string(size_t(BAR_WIDTH - filled), '.') + "]";
    char rate[64] = "";
    if (seconds > 0.2 && done > 0) {
        const double perSecond = done / seconds;
        // 30 of 120 pages in 10 seconds make 3 a second, so 90 / 3 = 30 seconds are left.
        const long left = std::lround((total - done) / perSecond);
        std::snprintf(rate, sizeof rate, " %.0f pages/s, %lds left", perSecond, left);
    }
    std::string line = counts + bar + rate;
    // One column stays free so that the cursor doesn't wrap to the next line, where `\r` could no
    // longer reach the bar.
    if (columns > 1 && line.size() >= size_t(columns)) line.resize(size_t(columns - 1));
    return line;
}

void ProgressBar::draw(int done, int total) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "\r%s\033[K", progressLine(done, total, seconds, terminalColumns()).c_str());
    std::fflush(stderr);
    drawn_ = true;
}

void ProgressBar::erase() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

}  // namespace manpages
