/*
 * Turns the arguments into an import request, runs the import and writes the Help file and its
 * index only when the result carries no error. Problems go to standard error through
 * reportProblem, the closing summary to standard output.
 */
#include "tools/hc_man.h"

#include <cstdio>

#include <unistd.h>

#include "manpages/man_import.h"
#include "manpages/page_files.h"
#include "manpages/progress_bar.h"
#include "tools/hc_files.h"
#include "tools/hc_report.h"

namespace hc {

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
    manpages::ProgressBar bar;
    manpages::ImportProgress progress;
    // Off a terminal the callback stays empty, so a redirected error stream gets no bar. The
    // lambda holds bar by reference, so bar must outlive the import.
    if (::isatty(STDERR_FILENO)) progress = [&](int done, int total) { bar.draw(done, total); };
    const manpages::ImportResult result = manpages::importManPages(request, progress);
    bar.erase();

    // A missing name is reported but does not by itself fail the run: from here on only
    // result.error or a failed writePair gives status 1.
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
