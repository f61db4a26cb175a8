// Host-side verification of a Help file and its HDX index against the
// formats' rules, for dizerod-hc --check and for tests of fixtures.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace helpdata {

// One fault. In the Help file `line` is the line and `column` the byte of
// the line; in the index they are the record and the byte of the record,
// all counted from 1.
struct HelpFault {
    bool inIndex;
    int line;
    int column;
    std::string message;
};

// Every fault of the pair, the Help file's first, each in file order. Checks
// whole records, keys of 1 to 19 word characters, their order, offsets at
// line starts inside the Help file, and the limits of every line.
std::vector<HelpFault> checkHelpFiles(std::string_view help, std::string_view hdx);

}  // namespace helpdata
