#include <cstring>

#include "startup/options.h"
#include "startup/remove_command.h"

namespace startup {

namespace {

using Handler = void (*)(const char*);

struct OptionLetter {
    char letter;  // as typed after the '-', either case
    Handler handler;
};

// In the order the arguments are compared with them.
constexpr OptionLetter OPTIONS[] = {
    {'S', parseScreenOption},     {'s', parseScreenOption},     {'H', parseHotKeyOption}, {'h', parseHotKeyOption},
    {'W', parseWindowColour},     {'w', parseWindowColour},     {'T', parseTextColour},   {'t', parseTextColour},
    {'B', parseBackgroundColour}, {'b', parseBackgroundColour}, {'F', parseFileOption},   {'f', parseFileOption},
};

}  // namespace

void parseOptions(int argc, char* argv[]) {
    for (int i = 1; i < argc; i++) {
        char* arg = argv[i];
        if (arg[0] == '/' || arg[0] == '\\') arg[0] = '-';
        // Before the length test, so that the bare "-R" removes too.
        if (arg[0] == '-' && (arg[1] == 'R' || arg[1] == 'r')) removeCommand();
        if (std::strlen(arg) < 3) showUsage();
        Handler handler = nullptr;
        for (const OptionLetter& option : OPTIONS)
            if (arg[0] == '-' && arg[1] == option.letter) handler = option.handler;
        if (!handler) showUsage();
        handler(arg);
    }
}

}  // namespace startup
