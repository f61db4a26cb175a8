// dizerod-hc: compiles a help source into a Help file and its HDX index,
// checks a compiled pair, lists its records and prints its topics.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "helpsource/help_check.h"
#include "helpsource/help_source.h"
#include "helpsource/help_writer.h"
#include "tools/hc_files.h"
#include "tools/hc_man.h"
#include "tools/hc_report.h"
#include "tools/hc_topic.h"

namespace {

using hc::report;
using hc::reportFile;

constexpr int EXIT_FINE = 0;
constexpr int EXIT_FAULTS = 1;
constexpr int EXIT_USAGE = 2;

// DIZEROD_VERSION must be defined as a quoted string, since it is joined to its neighbours at
// compile time.
constexpr char VERSION[] = "dizerod-hc (dizerod) " DIZEROD_VERSION "\n";

constexpr char USAGE[] = R"(Usage: dizerod-hc SOURCE -o NAME.HLP [--hdx PATH] [--transliterate]
  or:  dizerod-hc --man SECTIONS -o NAME.HLP [--man-path DIR]...
                  [--man-pages LIST] [--jobs N] [--verbose] [--hdx PATH]
  or:  dizerod-hc --check NAME.HLP [--hdx PATH]
  or:  dizerod-hc --dump NAME.HLP [--hdx PATH]
  or:  dizerod-hc --topic KEY NAME.HLP [--hdx PATH]
  or:  dizerod-hc --record N NAME.HLP [--hdx PATH]
)";

// Printed straight after USAGE by --help, so it starts with a line break that leaves a blank line
// between the two.
constexpr char HELP[] = R"(
Compiles a help source, or manual pages, into a Help file and its index
(NAME.HDX beside NAME.HLP, each letter of the extension in the case given,
or --hdx PATH), and checks and shows compiled pairs.

  -o NAME.HLP          write the Help file and its index
      --transliterate  read SOURCE as UTF-8 and store accented letters,
                       typographic punctuation and box drawing as ASCII
      --man SECTIONS   make the pair from the manual pages of SECTIONS
                       (3, or 2,3): one topic a page, formatted as man
                       formats it at the window's width, every name of its
                       NAME line a key
      --man-path DIR   a folder holding man1/, man2/...; may be repeated
                       (default: the folders that manpath prints)
      --man-pages LIST only the pages of these names (printf,open)
  -j, --jobs N         pages formatted at once (default: one a processor)
      --verbose        name every page that failed and every name left out
      --check          verify a pair: whole records, keys of 1 to 19 word
                       characters in order, offsets at line starts, line limits
      --dump           list the records: number, key, offset, end rule
      --topic KEY      print the topic of the first record for KEY, as the
                       viewer shows it (seven lines at least, then to its end)
      --record N       the same for record N
      --hdx PATH       the index, when it is not beside the Help file
  -h, --help           show this help and exit
      --version        show the version and exit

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

Faults are reported as dizerod-hc: FILE:LINE:COL: message; in an index LINE
is the record and COL the byte of the record.

Exit status: 0 fine, 1 faults found, source refused or no pages made,
2 usage.
)";

// Returns the exit code so that a caller can report and leave in one statement.
int usage(const std::string& problem) {
    std::fprintf(stderr, "dizerod-hc: %s\nTry 'dizerod-hc --help' for more information.\n", problem.c_str());
    return EXIT_USAGE;
}

// The items of a comma-separated list, empty ones dropped.
std::vector<std::string> splitList(const std::string& list) {
    std::vector<std::string> items;
    // The <= lets the item after the last comma be seen. For "3,,2" from goes 0, 2, 3 and then 5,
    // giving "3" and "2"; at 2 the comma stands at from, so nothing is added. An empty list gives
    // no items.
    for (size_t from = 0; from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos) comma = list.size();
        if (comma > from) items.push_back(list.substr(from, comma - from));
        from = comma + 1;
    }
    return items;
}

enum class Command { Compile, Man, Check, Dump, Topic, Record };

struct Arguments {
    // Compile has no option of its own; it is what remains when none of the others is given.
    Command command = Command::Compile;
    std::string input;      // SOURCE, or NAME.HLP for the other commands
    std::string output;     // -o
    std::string hdx;        // --hdx
    std::string key;        // --topic KEY or --record N
    // Kept by name so that the message can say which option does not fit when --man is absent.
    std::string manOption;  // the last option given that only --man takes
    bool transliterate = false;
    hc::ManArguments man;  // --man and its options
};

// The arguments, or the usage problem.
std::optional<Arguments> parseArguments(int argc, char** argv, std::string& problem) {
    // problem is both the message and the stop signal: the loop ends once it is set, and none is
    // returned. It must be empty on entry.
    Arguments args;
    bool commandGiven = false;
    auto setCommand = [&](Command command) {
        // Giving the same command twice is refused as well, since only the fact that one was given
        // is kept.
        if (commandGiven) problem = "give one of --man, --check, --dump, --topic and --record";
        commandGiven = true;
        args.command = command;
    };
    bool optionsEnded = false;
    for (int i = 1; i < argc && problem.empty(); i++) {
        std::string arg = argv[i];
        // --name=value stands for --name value.
        std::optional<std::string> attached;
        // The split is at the first '=', so --hdx=a=b gives the value "a=b". Short options are not
        // split, which makes -o=x an unknown option.
        if (!optionsEnded && arg.compare(0, 2, "--") == 0 && arg.find('=') != std::string::npos) {
            attached = arg.substr(arg.find('=') + 1);
            arg.resize(arg.find('='));
        }
        // Takes the attached value if there is one, otherwise the next word, even one that starts
        // with a dash. Raising i through the reference keeps the loop from reading that word
        // again. When no word is left, the target stays as it was and problem is set.
        auto value = [&](std::string& into) {
            if (attached) {
                into = *attached;
                // Clearing it marks the value as used, which the test at the end of the loop body
                // relies on.
                attached.reset();
            } else if (i + 1 >= argc) {
                problem = "option " + arg + " needs a value";
            } else {
                into = argv[++i];
            }
        };
        // A lone "-" and an empty word count as file names, as does every word after "--".
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (args.input.empty()) {
                args.input = arg;
            } else {
                problem = "one file only, not also " + arg;
            }
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-o") {
            value(args.output);
        } else if (arg == "--hdx") {
            // Not noted in manOption, because --hdx goes with every command.
            value(args.hdx);
        } else if (arg == "--transliterate") {
            args.transliterate = true;
        } else if (arg == "--man") {
            setCommand(Command::Man);
            std::string sections;
            value(sections);
            args.man.sections = splitList(sections);
            // Catches a list such as "," that holds no item. Testing problem first keeps the
            // message about a missing value from being replaced.
            if (problem.empty() && args.man.sections.empty()) problem = "--man needs sections, such as 3 or 2,3";
        } else if (arg == "--man-path") {
            std::string folder;
            value(folder);
            // After a missing value this adds an empty folder, but problem is set by then and args
            // is not returned.
            args.man.paths.emplace_back(folder);
            args.manOption = arg;
        } else if (arg == "--man-pages") {
            std::string pages;
            value(pages);
            args.man.pages = splitList(pages);
            args.manOption = arg;
        } else if (arg == "-j" || arg == "--jobs") {
            std::string jobs;
            value(jobs);
            char* end = nullptr;
            const long n = std::strtol(jobs.c_str(), &end, 10);
            // An empty string needs its own test, because strtol then leaves end on the
            // terminating zero as it does after a good number. "4x" stops at the x, and a number
            // too large for long comes back as the largest long, which the upper limit refuses.
            if (problem.empty() && (jobs.empty() || *end != '\0' || n < 1 || n > 1024)) {
                problem = "--jobs needs a number from 1 to 1024, not " + jobs;
            }
            // The narrowing to int matters only for 1 to 1024, since for other values problem is
            // set and args is dropped.
            args.man.jobs = int(n);
            args.manOption = arg;
        } else if (arg == "--verbose") {
            args.man.verbose = true;
            args.manOption = arg;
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
        } else {
            problem = "unknown option " + arg;
        }
        // A value still attached here was not taken by the option: --verbose=yes ends up here with
        // "yes", while --jobs=4 has cleared it.
        if (problem.empty() && attached) problem = "option " + arg + " takes no value";
    }
    if (!problem.empty()) return std::nullopt;
    // The manual page command is checked apart from the rest, as it needs an output but takes no
    // input file. Its return keeps it from the manOption test below, which would refuse its own
    // options.
    if (args.command == Command::Man) {
        if (!args.input.empty()) {
            problem = "--man makes the pair from manual pages, not from " + args.input;
        } else if (args.output.empty()) {
            problem = "-o NAME.HLP is needed with --man";
        } else if (args.transliterate) {
            problem = "--man transliterates always; --transliterate belongs to a source";
        }
        if (!problem.empty()) return std::nullopt;
        return args;
    }
    // Tested first, so --man-path without --man is named as the trouble even when the source is
    // missing too.
    if (!args.manOption.empty()) {
        problem = args.manOption + " belongs to --man";
    } else if (args.input.empty()) {
        problem = args.command == Command::Compile ? "no source given" : "no Help file given";
    } else if (args.command == Command::Compile && args.output.empty()) {
        // Only compiling writes files here, so only it needs -o; the commands that read a pair
        // refuse it just below.
        problem = "-o NAME.HLP is needed to compile";
    } else if (args.command != Command::Compile && (!args.output.empty() || args.transliterate)) {
        problem = "-o and --transliterate belong to compiling";
    }
    if (!problem.empty()) return std::nullopt;
    return args;
}

// The index to write beside the Help file of -o, or none after reporting.
std::optional<std::filesystem::path> outputIndex(const Arguments& args) {
    // A path from --hdx is taken as it is, and the name after -o then need not end in .hlp.
    if (!args.hdx.empty()) return std::filesystem::path(args.hdx);
    const auto named = hc::hdxNameFor(args.output);
    // The exit code of usage is dropped here; callers return EXIT_USAGE themselves when they get
    // none.
    if (!named) usage("cannot name the index beside " + args.output + ": give --hdx PATH");
    return named;
}

// Pieces of the source go to the parser, whose callbacks drive the writer, which sends Help text
// on to helpOut and builds the index. Nothing takes the final name until the whole source has been
// accepted: every early return leaves helpOut uncommitted, so its destructor removes the partial
// file.
int compile(const Arguments& args) {
    const std::filesystem::path source = args.input;
    const std::filesystem::path help = args.output;
    const auto index = outputIndex(args);
    // Settled before anything is opened, so a name that gives no index costs no work and leaves no
    // partial file.
    if (!index) return EXIT_USAGE;
    const std::filesystem::path hdx = *index;
    // The Help file is written as the source is read, so that neither is
    // held whole; the index waits for the last heading.
    hc::PartialFile helpOut(help);
    helpsource::HelpWriter writer([&helpOut](std::string_view bytes) { helpOut.write(bytes); });
    // An error does not stop the parser, so later faults of the source are reported in the same
    // run. The flag only keeps further topics and lines from the writer.
    bool refused = false;
    helpsource::HelpSourceParser parser({.transliterate = args.transliterate},
                                        {.startTopic =
                                             [&](const std::vector<helpsource::TopicKey>& keys) {
                                                 if (!refused) writer.startTopic(keys);
                                             },
                                         .line =
                                             [&](std::string_view text) {
                                                 if (!refused) writer.addLine(text);
                                             },
                                         .error =
                                             [&](const helpsource::SourceError& error) {
                                                 report(source, error.line, error.column, error.message);
                                                 refused = true;
                                             }});
    // The callback cannot stop the reading, so the source is read to its end even after an error.
    if (!hc::readFileInPieces(source, [&parser](std::string_view bytes) { parser.feed(bytes); })) {
        reportFile(source, std::string("cannot read: ") + std::strerror(errno));
        return EXIT_FAULTS;
    }
    // refused is tested only after finish, so that an error raised by that call counts too.
    parser.finish();
    if (refused) return EXIT_FAULTS;
    // Failures while the text was being written show up only here, because write returns nothing.
    if (!helpOut.commit()) {
        reportFile(help, std::string("cannot write: ") + std::strerror(errno));
        return EXIT_FAULTS;
    }
    // The index is asked for only after finish. It goes out second, so a Help file that cannot be
    // written leaves an existing index untouched.
    if (!hc::writeFileInPlace(hdx, writer.index())) {
        reportFile(hdx, std::string("cannot write: ") + std::strerror(errno));
        return EXIT_FAULTS;
    }
    return EXIT_FINE;
}

// The paths stay beside the contents because reports name the file a fault was found in.
struct LoadedPair {
    std::filesystem::path helpPath;
    std::filesystem::path hdxPath;
    std::string help;
    std::string hdx;
};

// The Help file and its index, or the exit code after reporting why not.
std::optional<LoadedPair> loadPair(const Arguments& args, int& exitCode) {
    // exitCode is set only when none is returned; on success the caller's value stays.
    LoadedPair pair;
    pair.helpPath = args.input;
    // A path from --hdx is used without any search, so a name that differs in case is not found
    // for it.
    if (!args.hdx.empty()) {
        pair.hdxPath = args.hdx;
    } else if (const auto found = hc::findHdxFor(pair.helpPath)) {
        pair.hdxPath = *found;
    } else {
        // Reached only when the input does not end in .hlp. An index that is merely absent still
        // gets a name from findHdxFor, and then fails in the loop below as a file that cannot be
        // read, with EXIT_FAULTS instead of EXIT_USAGE.
        exitCode = usage("cannot find the index beside " + args.input + ": give --hdx PATH");
        return std::nullopt;
    }
    // Each path goes with a pointer to the member that receives its bytes. The Help file comes
    // first, and the first failure ends the loop, so one message is printed even if both are
    // unreadable.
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
    const std::vector<helpsource::HelpFault> faults = helpsource::checkHelpFiles(pair.help, pair.hdx);
    for (const helpsource::HelpFault& fault : faults) {
        // Both files share one list of faults, and inIndex picks the path to print with each.
        report(fault.inIndex ? pair.hdxPath : pair.helpPath, fault.line, fault.column, fault.message);
    }
    if (!faults.empty()) return EXIT_FAULTS;
    // The count comes from the size of the index, and is printed only when the checks found
    // nothing.
    std::printf("%s: %zu records, no faults\n", pair.hdxPath.string().c_str(),
                pair.hdx.size() / helpformat::HDX_RECORD_SIZE);
    return EXIT_FINE;
}

// Both ways of asking lead to a record number counted from 1, which leaves 0 free for findKey to
// mean no match. The subtraction at the lookup turns it into an index of the vector.
int showTopic(const Arguments& args, const LoadedPair& pair) {
    const std::vector<helpformat::HelpIndexRecord> records = hc::readIndexRecords(pair.hdx);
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
        // Refuses an empty word, trailing characters as in "3x", and numbers outside 1 to the
        // count of records. With an empty index every number is refused. Without these tests the
        // lookup below could read outside the vector.
        if (args.key.empty() || *end != '\0' || wanted < 1 || size_t(wanted) > records.size()) {
            reportFile(pair.hdxPath, "no record " + args.key + "; the index holds " + std::to_string(records.size()));
            return EXIT_FAULTS;
        }
        // The value is at most records.size() here, as tested above.
        number = int(wanted);
    }
    const helpformat::HelpIndexRecord& record = records[size_t(number - 1)];
    // The offset and the end rule both come from the record, so two records for one place in the
    // text can end their topics differently.
    for (const std::string& line : hc::topicLines(pair.help, record.topicOffset, record.endRule)) {
        std::printf("%s\n", line.c_str());
    }
    return EXIT_FINE;
}

}  // namespace

// Help and version are looked for before the arguments are parsed, so they work beside a command
// line that would be refused. The first of them wins, and the search stops at "--", after which
// words are file names. It does not know about option values: in "--topic --help" the second word
// still prints the help.
int main(int argc, char** argv) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; i++) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(USAGE, stdout);
            std::fputs(HELP, stdout);
            return EXIT_FINE;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(VERSION, stdout);
            return EXIT_FINE;
        }
    }
    std::string problem;
    const auto args = parseArguments(argc, argv, problem);
    if (!args) return usage(problem);
    // Compile and Man write a pair, so they leave before loadPair, which needs both files to
    // exist.
    if (args->command == Command::Compile) return compile(*args);
    if (args->command == Command::Man) {
        const auto hdx = outputIndex(*args);
        // outputIndex has already printed the reason.
        if (!hdx) return EXIT_USAGE;
        return hc::buildFromManPages(args->man, args->output, *hdx);
    }
    int exitCode = EXIT_FINE;
    // Both files are loaded for each of the remaining commands, so --dump fails on an unreadable
    // Help file although it prints only the index.
    const auto pair = loadPair(*args, exitCode);
    if (!pair) return exitCode;
    switch (args->command) {
        case Command::Check: return check(*pair);
        case Command::Dump:
            std::fputs(hc::dumpIndex(hc::readIndexRecords(pair->hdx)).c_str(), stdout);
            return EXIT_FINE;
        // Topic and Record are what is left for this branch, as Compile and Man have returned
        // above. A new command needs its own case, or it would be handled as a record number.
        default: return showTopic(*args, *pair);
    }
}
