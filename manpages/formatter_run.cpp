#include "manpages/formatter_run.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <sys/stat.h>

#include "manpages/page_source.h"
#include "manpages/process_run.h"

namespace manpages {

namespace fs = std::filesystem;

namespace {

// What man puts before a page for --nh and --nj: the page cannot turn
// hyphenation or adjustment back on.
constexpr char NO_HYPHENATION_NO_JUSTIFICATION[] = ".nh\n.de hy\n..\n.lf 1\n.na\n.de ad\n..\n.lf 1\n";

// The groff settings of a language folder's pages: its macro file, where
// groff has one (a missing one is no warning), and its hyphenation rules.
std::string languageSettings(const std::string& folder) {
    const std::string code = folder.substr(0, folder.find_first_of("_.@"));
    if (code.size() < 2 || code.size() > 3 || code.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
        return {};
    constexpr char NO_FILE_WARNINGS[] = ".warn (\\n[.warn] - (\\n[.warn] / 1048576 % 2 * 1048576))\n";
    return NO_FILE_WARNINGS + (".mso " + code + ".tmac\n.hla " + code + "\n.lf 1\n");
}

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<std::string> plainEnvironment() {
    const char* path = std::getenv("PATH");
    return {std::string("PATH=") + (path && *path ? path : "/usr/local/bin:/usr/bin:/bin"), "LC_ALL=C.UTF-8"};
}

// Runs of blank lines as one, as man prints a page to a file.
std::string squeezeBlankLines(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        const bool empty = text[at] == '\n';
        if (!(empty && blank)) out.append(text, at, end - at);
        blank = empty;
        at = end;
    }
    return out;
}

// Each column's last character where a line backs up over itself, as man
// prints a page to a file.
std::string lastCharacterOfEachColumn(const std::string& text) {
    if (text.find('\b') == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    std::vector<std::string> cells;
    size_t column = 0;
    auto endLine = [&] {
        for (const std::string& cell : cells) out += cell.empty() ? " " : cell;
        cells.clear();
        column = 0;
    };
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '\n') {
            endLine();
            out += '\n';
            at++;
            continue;
        }
        if (c == '\b') {
            if (column > 0) column--;
            at++;
            continue;
        }
        // One character: a lead byte and its continuation bytes.
        size_t end = at + 1;
        while (end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80) end++;
        if (cells.size() <= column) cells.resize(column + 1);
        cells[column++].assign(text, at, end - at);
        at = end;
    }
    endLine();
    return out;
}

ProcessOutput runMan(const fs::path& file, const fs::path& root, int width) {
    const std::string columns = std::to_string(width);
    std::vector<std::string> environment = plainEnvironment();
    environment.insert(environment.end(), {
                                              "MANWIDTH=" + columns,
                                              "COLUMNS=" + columns,
                                              // man-db gives groff a line length a little short of
                                              // MANWIDTH; the window's whole width is wanted.
                                              "MANROFFOPT=-rLL=" + columns + "n -rLT=" + columns + "n",
                                              "MANPAGER=cat",
                                              "PAGER=cat",
                                              "GROFF_NO_SGR=1",
                                          });
    return runCommand({"man", "--nh", "--nj", "--local-file", file.string()}, environment, root);
}

bool onlyTbl(const std::string& preprocessors) { return preprocessors.find_first_not_of('t') == std::string::npos; }

// tbl changes nothing in a page without a table.
bool hasTable(const std::string& text) {
    return text.compare(0, 3, ".TS") == 0 || text.find("\n.TS") != std::string::npos;
}

ProcessOutput runGroff(const PageSource& source, const fs::path& root, int width, const std::string& language) {
    const std::string length = std::to_string(width) + "n";
    std::vector<std::vector<std::string>> commands;
    if (hasTable(source.text)) commands.push_back({"tbl"});
    commands.push_back({"troff", "-mtty-char", "-mandoc", "-rLL=" + length, "-rLT=" + length, "-Tutf8"});
    // Plain characters: no bold or underline overstrikes, no SGR.
    commands.push_back({"grotty", "-c", "-b", "-u"});
    ProcessOutput run = runPipeline(commands, plainEnvironment(), root,
                                    NO_HYPHENATION_NO_JUSTIFICATION + languageSettings(language) + source.text);
    run.out = squeezeBlankLines(lastCharacterOfEachColumn(run.out));
    return run;
}

}  // namespace

bool systemOwned(const fs::path& file) {
    for (const fs::path& path : {file, file.parent_path()}) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) return false;
        if (status.st_uid != 0 || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    }
    return true;
}

Rendering renderPage(const fs::path& file, const fs::path& root, int width, const std::string& language,
                     Formatter formatter) {
    std::optional<PageSource> source;
    if (formatter != Formatter::Man) source = readPageSource(file, root);
    Rendering rendering;
    // What the page's .so requests read, whoever formats it.
    rendering.read = source ? source->included : includedFiles(file, root);
    if (source && !onlyTbl(source->preprocessors)) source.reset();
    if (source && formatter == Formatter::Chosen) {
        bool trusted = systemOwned(file);
        for (const fs::path& included : source->included) trusted = trusted && systemOwned(included);
        if (!trusted) source.reset();
    }
    ProcessOutput run = source ? runGroff(*source, root, width, language) : runMan(file, root, width);
    if (!run.started) {
        rendering.problem = run.err;
    } else if (run.signal != 0) {
        rendering.problem = std::string("the formatter was killed by ") + strsignal(run.signal);
    } else if (run.exitStatus != 0) {
        rendering.problem = "the formatter failed with status " + std::to_string(run.exitStatus);
        if (!run.err.empty()) rendering.problem += ": " + firstLine(run.err);
    } else if (run.out.find_first_not_of(" \n") == std::string::npos) {
        rendering.problem = "the formatter wrote no text";
        if (!run.err.empty()) rendering.problem += ": " + firstLine(run.err);
    } else {
        rendering.ok = true;
        rendering.text = std::move(run.out);
    }
    return rendering;
}

}  // namespace manpages
