// A manual folder of the test's own: roff pages written into a temporary
// folder as man-db finds them (ROOT/man3/foo.3), and what a built pair says
// about a key.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "helpdata/help_records.h"
#include "helpdata/line_decoding.h"
#include "tests/support/booted_pc.h"

struct ManFolder {
    std::filesystem::path root = BootedPc::makeTempFolder();
    ~ManFolder() { std::filesystem::remove_all(root); }
    ManFolder() = default;
    ManFolder(const ManFolder&) = delete;
    ManFolder& operator=(const ManFolder&) = delete;

    // ROOT/manS/FILE holding `roff`; S is FILE's extension's leading digit.
    std::filesystem::path page(const std::string& file, const std::string& roff) {
        const std::filesystem::path folder = root / ("man" + file.substr(file.rfind('.') + 1, 1));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / file, std::ios::binary) << roff;
        return folder / file;
    }
    // A page with a NAME line and some text.
    std::filesystem::path page(const std::string& file, const std::string& names, const std::string& text) {
        const std::string title = file.substr(0, file.find('.'));
        const std::string section = file.substr(file.rfind('.') + 1);
        return page(file, ".TH " + title + " " + section + " 2024-01-01 \"test\" \"Test Manual\"\n.SH NAME\n" + names +
                              "\n.SH DESCRIPTION\n" + text + "\n");
    }
};

// The first decoded line of the topic at `offset` of a Help file.
inline std::string lineAt(const std::string& help, uint32_t offset) {
    char decoded[helpdata::DECODED_LINE_SIZE];
    const auto* raw = reinterpret_cast<const uint8_t*>(help.data() + offset);
    helpdata::expandLine(raw, int(help.size() - offset), decoded, sizeof decoded);
    std::string line = decoded;
    return line.substr(0, line.find_first_of("\r\n"));
}

// The key of every record and the first line of its topic, "KEY: line".
inline std::vector<std::string> recordHeadings(const std::string& help, const std::string& hdx) {
    std::vector<std::string> headings;
    for (size_t at = 0; at + helpdata::HDX_RECORD_SIZE <= hdx.size(); at += helpdata::HDX_RECORD_SIZE) {
        helpdata::HelpIndexRecord record;
        std::memcpy(&record, hdx.data() + at, helpdata::HDX_RECORD_SIZE);
        helpdata::restoreCtrlZBytes(record);
        const std::string key(record.key, strnlen(record.key, helpdata::HDX_KEY_SIZE));
        headings.push_back(key + ": " + lineAt(help, uint32_t(record.topicOffset)));
    }
    return headings;
}
