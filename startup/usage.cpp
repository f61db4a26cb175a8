/*
 * Joins a table of lines into one text, prints it in a single call and ends the program with
 * EXIT_REFUSED. The option loop relies on that ending: after calling showUsage it goes straight on
 * to use the argument or the handler it has just found wanting.
 */
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "startup/console_text.h"
#include "startup/options.h"

namespace startup {

namespace {

struct UsageLine {
    std::string_view text;
    bool emptyLineAfter;
};

// Kept by hand beside the OPTIONS table of parse_options.cpp, so a new option letter needs an
// entry in both. In the example line, -hcal+f7 asks for Ctrl, Alt and Left Shift with F7.
constexpr UsageLine USAGE_LINES[] = {
    {"   usage:DIZEROD [-Tcolour[I] -Bcolour -Wcolour -Stype -Hhotkey -Ffiles]", false},
    {"   or   :DIZEROD  -R  (parameters in [] are optional)", true},
    {"      -Ttext colour[I]    -Bbackground colour    -Wwindow colour", false},
    {"             colour =First letter of Red/Green/Yellow/Blue/Magneta/Cyan/White", false},
    {"                on -t only, I = intense ON  on -b only, N = none", true},
    {"      -Sscreen segment A M or C", false},
    {"                    =(A)uto (M)ono (C)olour", true},
    {"      -Hhotshift+key", false},
    {"       hotshift     =one or more of (A)lt (C)trl (L)eft (R)ight (E)ither shift", false},
    {"       key          =A-Z or F1-F10", true},
    {"      -Ffiles       =full drive:\\path\\filename.ext of help file", true},
    {"      -R UNLOAD a resident copy of this software", true},
    {"   Example:", false},
    {"         DIZEROD -twi -bb -wy -sa -hcal+f7 -fd:\\data\\myfile.ext", false},
};

}  // namespace

void showUsage() {
    std::string text;
    for (const UsageLine& line : USAGE_LINES) {
        text += line.text;
        text += LINE_END;
        if (line.emptyLineAfter) text += LINE_END;
    }
    platform::dosWriteConsole(text);
    platform::dosExit(EXIT_REFUSED);
}

}  // namespace startup
