/*
 * Carries out one script line: findCommand picks the entry by name, and its function checks the
 * arguments and then acts at once or queues steps. Keys, ticks, idle calls, disk holds and drive
 * faults go through addStep into source.steps, to be run later; setting up, starting programs and
 * printing the machine's state happen while the line is read. Arguments are worked out before a
 * step is queued, so a bad one is reported against its own line.
 */
#include "sim/commands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string_view>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "sim/programs.h"
#include "sim/reports.h"

namespace sim {

namespace {
using Line = ScriptLine;

// A count of 0 queues nothing, so "tick 0" is a valid line without effect. A larger count is kept
// in one entry instead of as many copies of the step.
void addStep(ScriptSource& source, std::function<void()> run, int times = 1) {
    if (times > 0) source.steps.push_back({std::move(run), times});
}

void print(ScriptSource& source, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) source.printLine(line);
}

// A relative path starts at the base folder if one is set, otherwise at the host's current folder.
// Normalising works on the text alone, so the path need not exist.
std::string hostPath(const ScriptSource& source, const std::string& path) {
    std::filesystem::path p(path);
    if (p.is_relative() && !source.options.baseFolder.empty()) p = source.options.baseFolder / p;
    return std::filesystem::absolute(p).lexically_normal().string();
}

char driveArgument(const Line& line, size_t index) {
    const std::string& word = line.words[index];
    // Takes "c" and "C:" alike and gives 'C' for both; "cd" fails on its second character. The
    // casts to uint8_t keep characters above 0x7F from reaching isalpha as negative values, which
    // it does not allow.
    bool letter = (word.size() == 1 || (word.size() == 2 && word[1] == ':')) && std::isalpha(uint8_t(word[0]));
    if (!letter) scriptError(line, "bad drive '" + word + "' (a letter, A to Z)");
    return char(std::toupper(uint8_t(word[0])));
}

uint8_t keyCode(const Line& line, const std::string& name) {
    int code = platform::scanCodeForName(name);
    // The cast below counts on scriptError not coming back: a code of -1 would turn into 255.
    if (code < 0) scriptError(line, "unknown key '" + name + "'");
    return uint8_t(code);
}

// "ctrl+alt+F7" as its keys.
std::vector<uint8_t> chordCodes(const Line& line, const std::string& chord) {
    std::vector<uint8_t> codes;
    size_t begin = 0;
    while (true) {
        // With no further plus sign, find gives npos and min turns it into the length, which marks
        // the last key. "ctrl+alt+F7" is cut at 4 and 8 and ends at 11. An empty chord, a doubled
        // plus and one at the end all leave plus == begin, so the plus key cannot be named by its
        // sign.
        size_t plus = std::min(chord.find('+', begin), chord.size());
        if (plus == begin) scriptError(line, "a key missing in '" + chord + "'");
        codes.push_back(keyCode(line, chord.substr(begin, plus - begin)));
        if (plus == chord.size()) return codes;
        begin = plus + 1;
    }
}

// One step a make or break code: keys come at a person's pace, each one
// handled before the next arrives.
void addKeyStrokes(ScriptSource& source, const std::vector<uint8_t>& codes) {
    for (uint8_t code : codes) addStep(source, [code] { platform::pressKey(code); });
    // Keys come up in the reverse order, so the shift keys of a chord are still held when its last
    // key goes up: ctrl+alt+F7 makes six steps, ending with F7, alt, ctrl released.
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
        addStep(source, [code = *it] { platform::releaseKey(code); });
}

// Read from the BIOS data area at each use, so that the limits follow the video mode in force when
// the line is read.
int screenColumns() { return platform::peekWord(platform::BDA_SEGMENT, platform::BDA_VIDEO_COLUMNS); }

int rowArgument(const Line& line, size_t index) {
    return numberArgument(line, index, 0, platform::SCREEN_ROWS - 1, "row");
}

int columnArgument(const Line& line, size_t index) {
    return numberArgument(line, index, 0, screenColumns() - 1, "column");
}

// The cell that ROW COL (arguments `index` and `index + 1`) name, counted
// from the start of page 0, checked to leave room for `cells` cells.
int cellArgument(const Line& line, size_t index, size_t cells) {
    // On an 80-column screen, row 2 and column 5 name cell 165. Cells run on from row to row, so a
    // stretch may wrap into the next row but may not pass the last one.
    int first = rowArgument(line, index) * screenColumns() + columnArgument(line, index + 1);
    if (first + cells > size_t(platform::SCREEN_ROWS) * size_t(screenColumns()))
        scriptError(line, "runs past the end of the screen");
    return first;
}

int countArgument(const Line& line) {
    expectArguments(line, 0, 1);
    return line.words.size() == 2 ? numberArgument(line, 1, 0, 100000, "count") : 1;
}

void driveCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 2, SIZE_MAX);
    char letter = driveArgument(line, 1);
    std::string folder = hostPath(source, restArgument(line, 2));
    std::error_code error;  // a name too long or a folder it may not enter is no folder either
    if (!std::filesystem::is_directory(folder, error)) scriptError(line, "no folder '" + folder + "'");
    platform::mapDrive(letter, folder);
}

void cdCommand(ScriptSource&, const Line& line) {
    expectArguments(line, 1, SIZE_MAX);
    std::string path = restArgument(line, 1);
    if (!platform::setCurrentDirectory(path)) scriptError(line, "cannot change to '" + path + "'");
}

void exeCommand(ScriptSource& source, const Line& line) {
    // Without an argument the path is cleared again. The file is not looked for here.
    source.exePath = line.words.size() == 1 ? std::string() : hostPath(source, restArgument(line, 1));
}

void modeCommand(ScriptSource&, const Line& line) {
    expectArguments(line, 1, 1);
    platform::biosSetVideoMode(uint8_t(numberArgument(line, 1, 0, 7, "video mode")));
}

void runCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, SIZE_MAX);
    const std::string& name = line.words[1];
    if (!isRegisteredProgram(name)) scriptError(line, "unknown program '" + name + "'");
    std::vector<std::string> args(line.words.begin() + 2, line.words.end());
    constexpr std::string_view DIZEROD = "dizerod";
    // The comparison ignores case, and giving both ends makes names of different length unequal.
    // The path set by "exe" goes to this one program; others get an empty string.
    bool isDizerod = std::equal(name.begin(), name.end(), DIZEROD.begin(), DIZEROD.end(),
                                [](char a, char b) { return std::tolower(uint8_t(a)) == b; });
    // The program's console output reaches the script's output as it is
    // written, before and between what the lines read meanwhile print.
    platform::RunResult result = platform::runProgram(name, args, isDizerod ? source.exePath : std::string());
    source.printLine(result.resident ? std::string("[resident]") : "[exit " + std::to_string(result.exitCode) + "]");
}

void textCommand(ScriptSource&, const Line& line) {
    expectArguments(line, 3, SIZE_MAX);
    // The text comes before the position, because its length decides whether it still fits on the
    // screen. The check is done before the first cell is written, so a text that is too long
    // leaves the screen as it was.
    std::string text = textArgument(line, 3);
    int first = cellArgument(line, 1, text.size());
    uint16_t segment = platform::currentVideoSegment();
    for (size_t i = 0; i < text.size(); i++) {
        // Two bytes a cell: cell 165 has its character at 330 and its attribute at 331. The cursor
        // stays where it is, as the BIOS has no part in this.
        uint16_t offset = uint16_t((first + i) * 2);
        platform::pokeByte(segment, offset, uint8_t(text[i]));
        platform::pokeByte(segment, uint16_t(offset + 1), 0x07);
    }
}

void setcursorCommand(ScriptSource&, const Line& line) {
    expectArguments(line, 2, 2);
    platform::biosSetCursor(uint8_t(rowArgument(line, 1)), uint8_t(columnArgument(line, 2)));
}

void keyCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    addKeyStrokes(source, chordCodes(line, line.words[1]));
}

void downCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    // The key stays down until an "up" line releases it, so other keys can be struck while it is
    // held.
    addStep(source, [code = keyCode(line, line.words[1])] { platform::pressKey(code); });
}

void upCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    addStep(source, [code = keyCode(line, line.words[1])] { platform::releaseKey(code); });
}

void typeCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, SIZE_MAX);
    for (char c : textArgument(line, 1)) {
        // Each character is a stroke of its own: its keys, shift keys included, are released
        // before those of the next go down. A character that no key gives is reported as itself if
        // printable, otherwise in hex, such as \x07.
        std::vector<uint8_t> codes = platform::keysForCharacter(c);
        if (codes.empty()) {
            char shown[8];
            std::snprintf(shown, sizeof shown, "\\x%02X", uint8_t(c));
            scriptError(line,
                        std::string("no key types '") + (std::isprint(uint8_t(c)) ? std::string(1, c) : shown) + "'");
        }
        addKeyStrokes(source, codes);
    }
}

void tickCommand(ScriptSource& source, const Line& line) {
    // Ticks are queued one to a step, so "tick 3" is three runs of the step and not one burst of
    // three.
    addStep(
        source, [] { platform::queueTicks(1); }, countArgument(line));
}

void idleCommand(ScriptSource& source, const Line& line) {
    addStep(source, platform::dosIdleCall, countArgument(line));
}

void promptCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    addStep(source, [on = switchArgument(line, 1, false)] { platform::setPromptWaiting(on); });
}

void indosCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    addStep(source, [held = switchArgument(line, 1, true)] { platform::holdInDos(held); });
}

void diskCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 1, 1);
    bool hold = switchArgument(line, 1, true);
    // Hold and release must alternate. diskHeld changes when the step runs and not when it is
    // queued, so this check sees the state the steps run so far have left.
    if (hold == source.diskHeld) scriptError(line, hold ? "a disk call is held already" : "no disk call is held");
    if (hold) {
        // The step refers to source itself and is stored in source.steps, so source must stay in
        // place until the step has run.
        addStep(source, [&source] {
            source.diskHeld = true;
            platform::holdDiskCall();
        });
    } else {
        addStep(source, [&source] {
            source.diskHeld = false;
            platform::releaseDiskCall();
        });
    }
}

void faultCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 2, 2);
    addStep(source, [letter = driveArgument(line, 1), on = switchArgument(line, 2, false)] {
        // The switch is turned round: a fault that is on makes the drive not ready.
        platform::setDriveReady(letter, !on);
    });
}

void screenCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 0, 0);
    print(source, platform::screenRows());
}

void cellsCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 3, 3);
    // The whole screen is the upper limit here; cellArgument then checks the count again from the
    // starting cell, so the full count passes only from row 0, column 0.
    int count = numberArgument(line, 3, 1, platform::SCREEN_ROWS * screenColumns(), "count");
    print(source, {cellsLine(cellArgument(line, 1, size_t(count)), count)});
}

void cursorCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 0, 0);
    print(source, {cursorLine()});
}

void soundCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 0, 0);
    print(source, soundLines());
}

void vectorsCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 0, 0);
    print(source, vectorLines());
}

void memCommand(ScriptSource& source, const Line& line) {
    expectArguments(line, 0, 0);
    print(source, platform::memoryChainLines());
}

// clang-format off
constexpr Command COMMANDS[] = {
    {"drive", driveCommand},   {"cd", cdCommand},         {"exe", exeCommand},
    {"mode", modeCommand},     {"run", runCommand},       {"text", textCommand},
    {"setcursor", setcursorCommand},
    {"key", keyCommand},       {"down", downCommand},     {"up", upCommand},
    {"type", typeCommand},     {"tick", tickCommand},     {"idle", idleCommand},
    {"prompt", promptCommand}, {"indos", indosCommand},   {"disk", diskCommand},
    {"fault", faultCommand},
    {"screen", screenCommand}, {"cells", cellsCommand},   {"cursor", cursorCommand},
    {"sound", soundCommand},   {"vectors", vectorsCommand}, {"mem", memCommand},
};
// clang-format on
}  // namespace

// The match is exact, case included. The pointer leads into a constant table, so it stays valid
// and is not to be freed.
const Command* findCommand(std::string_view name) {
    for (const Command& command : COMMANDS)
        if (command.name == name) return &command;
    return nullptr;
}

}  // namespace sim
