// dizerod-hc: compiles a help source into a Help file and its HDX index,
// checks a compiled pair, lists its records and prints its topics.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "helpdata/help_check.h"
#include "helpdata/help_source.h"
#include "helpdata/help_writer.h"
#include "tools/hc_files.h"
#include "tools/hc_topic.h"

namespace {

constexpr int EXIT_FINE = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_USAGE = 2;

constexpr char USAGE[] = R"(usage: dizerod-hc SOURCE -o NAME.HLP [--hdx PATH] [--transliterate]
       dizerod-hc --check NAME.HLP [--hdx PATH]
       dizerod-hc --dump NAME.HLP [--hdx PATH]
       dizerod-hc --topic KEY NAME.HLP [--hdx PATH]
       dizerod-hc --record N NAME.HLP [--hdx PATH]
)";

constexpr char HELP[] = R"(
Compiles a help source into a Help file and its index (NAME.HDX beside
NAME.HLP, each letter of the extension in the case given, or --hdx PATH).

  -o NAME.HLP      write the Help file and its index from SOURCE
  --transliterate  read SOURCE as UTF-8 and store accented letters and
                   typographic punctuation as their nearest ASCII
  --check          verify a pair: whole records, keys of 1 to 19 word
                   characters in order, offsets at line starts, line limits
  --dump           list the records: number, key, offset, end rule
  --topic KEY      print the topic of the first record for KEY, as the
                   viewer shows it (seven lines at least, then its end rule)
  --record N       the same for record N
  --hdx PATH       the index, when it is not beside the Help file

The source is plain text:
  %%KEY text          a heading line: starts a topic and gives an index
                      record for KEY (1 to 19 of A-Z a-z 0-9 _ - . # +);
                      a key may head several topics
  %%KEY text {rule=1} the topic ends, from its eighth line on, at the next
                      line holding a heading marker anywhere; {rule=0}, the
                      default, at the next heading line. The mark itself is
                      not stored
  see %%OTHER         a reference: text, and no record
  %% note             "%%" and a space: plain text
Tabs expand to stops of eight; trailing blanks are dropped; a line holds at
most 75 characters, 7-bit ASCII without control characters. Lines before
the first heading belong to no topic.

Faults are reported as FILE:LINE:COL: message; in an index LINE is the
record and COL the byte of the record. Exit status: 0 fine, 1 faults found
or source refused, 2 usage.
)";

int usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "dizerod-hc: %s\n", problem.c_str());
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
}

void report(const std::filesystem::path& file, int line, int column, const std::string& message) {
    std::fprintf(stderr, "%s:%d:%d: %s\n", file.string().c_str(), line, column, message.c_str());
}

void reportFile(const std::filesystem::path& file, const std::string& message) {
    std::fprintf(stderr, "%s: %s\n", file.string().c_str(), message.c_str());
}

enum class Command { Compile, Check, Dump, Topic, Record };

struct Arguments {
    Command command = Command::Compile;
    std::string input;   // SOURCE, or NAME.HLP for the other commands
    std::string output;  // -o
    std::string hdx;     // --hdx
    std::string key;     // --topic KEY or --record N
    bool transliterate = false;
};

// The arguments, or the usage problem.
std::optional<Arguments> parseArguments(int argc, char** argv, std::string& problem) {
    Arguments args;
    bool commandGiven = false;
    auto setCommand = [&](Command command) {
        if (commandGiven) problem = "give one of --check, --dump, --topic and --record";
        commandGiven = true;
        args.command = command;
    };
    for (int i = 1; i < argc && problem.empty(); i++) {
        const std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                problem = arg + " needs a value";
                return;
            }
            into = argv[++i];
        };
        if (arg == "-o") {
            value(args.output);
        } else if (arg == "--hdx") {
            value(args.hdx);
        } else if (arg == "--transliterate") {
            args.transliterate = true;
        } else if (arg == "--check") {
            setCommand(Command::Check);
        } else if (arg == "--dump") {
            setCommand(Command::Dump);
        } else if (arg == "--topic") {
            setCommand(Command::Topic);
            value(args.key);
        } else if (arg == "--record") {
            setCommand(Command::Record);
            value(args.key);
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option " + arg;
        } else if (args.input.empty()) {
            args.input = arg;
        } else {
            problem = "one file only, not also " + arg;
        }
    }
    if (!problem.empty()) return std::nullopt;
    if (args.input.empty()) {
        problem = args.command == Command::Compile ? "no source given" : "no Help file given";
    } else if (args.command == Command::Compile && args.output.empty()) {
        problem = "-o NAME.HLP is needed to compile";
    } else if (args.command != Command::Compile && (!args.output.empty() || args.transliterate)) {
        problem = "-o and --transliterate belong to compiling";
    }
    if (!problem.empty()) return std::nullopt;
    return args;
}

int compile(const Arguments& args) {
    const std::filesystem::path source = args.input;
    const std::filesystem::path help = args.output;
    std::filesystem::path hdx = args.hdx;
    if (hdx.empty()) {
        const auto named = hc::hdxNameFor(help);
        if (!named) return usage("cannot name the index beside " + args.output + ": give --hdx PATH");
        hdx = *named;
    }
    const auto text = hc::readWholeFile(source);
    if (!text) {
        reportFile(source, std::string("cannot read: ") + std::strerror(errno));
        return EXIT_FAULTS;
    }
    const helpdata::HelpSource parsed = helpdata::parseHelpSource(*text, {.transliterate = args.transliterate});
    for (const helpdata::SourceError& error : parsed.errors) report(source, error.line, error.column, error.message);
    if (!parsed.errors.empty()) return EXIT_FAULTS;
    const helpdata::HelpFiles files = helpdata::buildHelpFiles(parsed.topics);
    for (const auto& [path, bytes] : {std::pair{help, &files.help}, std::pair{hdx, &files.hdx}}) {
        if (!hc::writeFileInPlace(path, *bytes)) {
            reportFile(path, std::string("cannot write: ") + std::strerror(errno));
            return EXIT_FAULTS;
        }
    }
    return EXIT_FINE;
}

struct LoadedPair {
    std::filesystem::path helpPath;
    std::filesystem::path hdxPath;
    std::string help;
    std::string hdx;
};

// The Help file and its index, or the exit code after reporting why not.
std::optional<LoadedPair> loadPair(const Arguments& args, int& exitCode) {
    LoadedPair pair;
    pair.helpPath = args.input;
    if (!args.hdx.empty()) {
        pair.hdxPath = args.hdx;
    } else if (const auto found = hc::findHdxFor(pair.helpPath)) {
        pair.hdxPath = *found;
    } else {
        exitCode = usage("cannot find the index beside " + args.input + ": give --hdx PATH");
        return std::nullopt;
    }
    for (const auto& [path, into] : {std::pair{pair.helpPath, &pair.help}, std::pair{pair.hdxPath, &pair.hdx}}) {
        const auto bytes = hc::readWholeFile(path);
        if (!bytes) {
            reportFile(path, std::string("cannot read: ") + std::strerror(errno));
            exitCode = EXIT_FAULTS;
            return std::nullopt;
        }
        *into = *bytes;
    }
    return pair;
}

int check(const LoadedPair& pair) {
    const std::vector<helpdata::HelpFault> faults = helpdata::checkHelpFiles(pair.help, pair.hdx);
    for (const helpdata::HelpFault& fault : faults) {
        report(fault.inIndex ? pair.hdxPath : pair.helpPath, fault.line, fault.column, fault.message);
    }
    if (!faults.empty()) return EXIT_FAULTS;
    std::printf("%s: %zu records, no faults\n", pair.hdxPath.string().c_str(), pair.hdx.size() / helpdata::HDX_RECORD_SIZE);
    return EXIT_FINE;
}

int showTopic(const Arguments& args, const LoadedPair& pair) {
    const std::vector<helpdata::HelpIndexRecord> records = hc::readIndexRecords(pair.hdx);
    int number = 0;
    if (args.command == Command::Topic) {
        number = hc::findKey(records, args.key);
        if (number == 0) {
            reportFile(pair.hdxPath, "no record has the key " + args.key);
            return EXIT_FAULTS;
        }
    } else {
        char* end = nullptr;
        const long wanted = std::strtol(args.key.c_str(), &end, 10);
        if (args.key.empty() || *end != '\0' || wanted < 1 || size_t(wanted) > records.size()) {
            reportFile(pair.hdxPath, "no record " + args.key + "; the index holds " + std::to_string(records.size()));
            return EXIT_FAULTS;
        }
        number = int(wanted);
    }
    const helpdata::HelpIndexRecord& record = records[size_t(number - 1)];
    for (const std::string& line : hc::topicLines(pair.help, record.topicOffset, record.endRule)) {
        std::printf("%s\n", line.c_str());
    }
    return EXIT_FINE;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return EXIT_FINE;
        }
    }
    std::string problem;
    const auto args = parseArguments(argc, argv, problem);
    if (!args) return usage(problem);
    if (args->command == Command::Compile) return compile(*args);
    int exitCode = EXIT_FINE;
    const auto pair = loadPair(*args, exitCode);
    if (!pair) return exitCode;
    switch (args->command) {
        case Command::Check:
            return check(*pair);
        case Command::Dump:
            std::fputs(hc::dumpIndex(hc::readIndexRecords(pair->hdx)).c_str(), stdout);
            return EXIT_FINE;
        default:
            return showTopic(*args, *pair);
    }
}
