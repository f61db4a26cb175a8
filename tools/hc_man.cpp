#include "tools/hc_man.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

#include "manpages/man_import.h"
#include "manpages/page_files.h"
#include "tools/hc_files.h"
#include "tools/hc_report.h"

namespace hc {

namespace {

constexpr int BAR_WIDTH = 24;
constexpr int DEFAULT_COLUMNS = 80;

int terminalColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DEFAULT_COLUMNS;
}

// Draws the bar in place on standard error.
struct ProgressBar {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    bool drawn = false;

    void draw(int done, int total) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "\r%s\033[K", progressLine(done, total, seconds, terminalColumns()).c_str());
        std::fflush(stderr);
        drawn = true;
    }
    void erase() {
        if (drawn) std::fputs("\r\033[K", stderr);
        drawn = false;
    }
};

}  // namespace

std::string progressLine(int done, int total, double seconds, int columns) {
    char counts[64];
    std::snprintf(counts, sizeof counts, "%d/%d pages ", done, total);
    const int filled = total > 0 ? int(int64_t(done) * BAR_WIDTH / total) : BAR_WIDTH;
    std::string bar = "[" + std::string(size_t(filled), '#') + std::string(size_t(BAR_WIDTH - filled), '.') + "]";
    char rate[64] = "";
    if (seconds > 0.2 && done > 0) {
        const double perSecond = done / seconds;
        const long left = std::lround((total - done) / perSecond);
        std::snprintf(rate, sizeof rate, " %.0f pages/s, %lds left", perSecond, left);
    }
    std::string line = counts + bar + rate;
    if (columns > 1 && line.size() >= size_t(columns)) line.resize(size_t(columns - 1));
    return line;
}

int buildFromManPages(const ManArguments& args, const std::filesystem::path& help, const std::filesystem::path& hdx) {
    manpages::ImportRequest request;
    request.sections = args.sections;
    request.only = args.pages;
    request.jobs = args.jobs;
    request.roots = args.paths;
    if (request.roots.empty()) {
        const auto system = manpages::systemManPath();
        if (!system) {
            reportProblem("cannot get the manual path from manpath: give --man-path DIR");
            return 1;
        }
        request.roots = *system;
    }
    ProgressBar bar;
    manpages::ImportProgress progress;
    if (::isatty(STDERR_FILENO)) progress = [&](int done, int total) { bar.draw(done, total); };
    const manpages::ImportResult result = manpages::importManPages(request, progress);
    bar.erase();

    for (const std::string& name : result.missing) reportProblem("no manual page " + name + " in these sections");
    if (args.verbose) {
        for (const std::string& failure : result.failures) reportProblem(failure);
        for (const std::string& left : result.leftOut) reportProblem(left);
    }
    if (!result.error.empty()) {
        // Without --verbose, one failure still tells why none rendered.
        if (!args.verbose && !result.failures.empty()) reportProblem(result.failures.front());
        reportProblem(result.error + "; nothing written");
        return 1;
    }
    if (!writePair(result.files, help, hdx)) return 1;
    std::printf("%s: %s\n", help.string().c_str(), manpages::importSummary(result).c_str());
    return 0;
}

}  // namespace hc
