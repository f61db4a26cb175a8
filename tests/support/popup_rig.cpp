/*
 * Plays a scripted session with the pop-up and records what the screen showed along the way. The
 * help files, the application screen and the keys are set up first; the keys only queue steps in
 * pc.events.steps, which play while the program waits for input. Each key step takes a snapshot
 * before it presses, and run() adds one more at the end, so the shots line up with the script by
 * index.
 */
#include "tests/support/popup_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "helpdata/popup_driver.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "tests/support/keys.h"
#include "tests/support/popup_fixture.h"

using namespace platform;
using namespace program;
using namespace helpdata;

std::string Snapshot::text(int row, int column, int length) const {
    std::string s;
    for (int c = column; c < column + length; c++) s += at(row, c);
    return s;
}

PatchBlock testPatchBlock() { return popupPatchBlock("C:\\HELP.HLP", "C:\\HELP.HDX"); }

TopicSource numberedTopic(const std::string& key, int lines, uint8_t endRule) {
    TopicSource topic;
    topic.keys.push_back({key, endRule});
    topic.lines.push_back("%%" + key);
    for (int i = 2; i <= lines; i++) {
        char line[32];
        std::snprintf(line, sizeof(line), "%s %02d", key.c_str(), i);
        topic.lines.push_back(line);
    }
    return topic;
}

void PopupRig::help(const std::vector<TopicSource>& topics) { writeHelpFiles(buildHelpFiles(topics), pc.driveC); }

void PopupRig::appScreen(const std::vector<std::string>& lines, uint8_t row, uint8_t column, uint16_t shape) {
    uint16_t segment = currentVideoSegment();
    for (int r = 0; r < SCREEN_ROWS; r++)
        for (int c = 0; c < SCREEN_COLUMNS; c++) {
            char ch = ' ';
            if (r < int(lines.size()) && c < int(lines[size_t(r)].size())) ch = lines[size_t(r)][size_t(c)];
            pokeByte(segment, uint16_t(r * 160 + c * 2), uint8_t(ch));
            // A cell is two bytes and a row 160, so row 2, column 5 has its character at 330 and
            // its attribute at 331. The attribute cycles through 0x1E, 0x1F and 0x20, so a cell
            // put back one column off shows.
            pokeByte(segment, uint16_t(r * 160 + c * 2 + 1), uint8_t(0x1E + (c % 3)));
        }
    biosSetCursor(row, column);
    biosSetCursorShape(shape);
}

void PopupRig::cursorOnWord(const std::string& word, uint8_t row) {
    std::vector<std::string> lines(size_t(row) + 1);
    lines[row] = "  call " + word + "(x);";
    // "  call " fills columns 0 to 6, so column 7 is the word's first letter.
    appScreen(lines, row, 7);
}

void PopupRig::keys(const std::vector<std::string>& chords) {
    for (const std::string& chord : chords) {
        std::vector<uint8_t> codes = chordCodes(chord);
        keysGiven++;
        // The codes are captured by value because the step runs long after this loop; the rig
        // itself is held by pointer and must stay where it is.
        pc.events.steps.push_back([this, codes] {
            shots.push_back(snapshot());
            pressChord(codes);
        });
    }
}

void PopupRig::keystroke(uint16_t scanAndCharacter) {
    keysGiven++;
    pc.events.steps.push_back([this, scanAndCharacter] {
        shots.push_back(snapshot());
        putKeystroke(scanAndCharacter);
    });
}

Snapshot PopupRig::snapshot() {
    Snapshot shot;
    shot.rows = screenRows();
    uint16_t segment = currentVideoSegment();
    shot.cells.resize(SCREEN_ROWS * 160);
    copyFromMemory(shot.cells.data(), segment, 0, uint32_t(shot.cells.size()));
    uint16_t position = peekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS);
    // The word holds the row in its high byte and the column in its low one: 0x1807 is row 24,
    // column 7.
    shot.cursorRow = uint8_t(position >> 8);
    shot.cursorColumn = uint8_t(position);
    shot.cursorShape = peekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE);
    for (const SpeakerEvent& sound : takeSpeakerEvents()) (sound.frequencyHz == 0 ? shot.clicks : shot.tones)++;
    return shot;
}

void PopupRig::run() {
    // Discards sounds made during setup, which the first snapshot would otherwise count.
    takeSpeakerEvents();
    std::vector<uint8_t> data = patchBlockData(patch);
    ProgramImage image;
    image.name = "POPTEST";
    // The program's records reach as far as the data layout says.
    image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
    image.initialData = [data](const ExecutableReader&) { return data; };
    image.entry = [this] {
        if (onDosCall) hookDos();
        for (int i = 0; i < popups; i++) {
            if (i > 0 && betweenPopups) betweenPopups();
            runPopup();
            if (afterEachPopup) afterEachPopup();
        }
        if (onDosCall) dosSetVector(0x21, previousDos);
    };
    registerProgram(image);
    try {
        runProgram("POPTEST", {});
    } catch (const EventsExhausted&) {
        // Running out of steps is recorded as a failure without ending the run, so the closing
        // snapshot is still taken.
        ADD_FAILURE() << "the pop-up waited for another key after the " << shots.size() << " scripted ones";
    }
    shots.push_back(snapshot());
    EXPECT_TRUE(pc.events.steps.empty()) << pc.events.steps.size() << " scripted keys were not read";
}

const Snapshot& PopupRig::seen(const std::string& name) const {
    auto found = looks.find(name);
    if (found == looks.end()) throw std::invalid_argument("no screen named '" + name + "'");
    // A name can stand for a shot that was not reached, when the pop-up ended early.
    if (found->second >= shots.size())
        throw std::out_of_range("the screen '" + name + "' was never seen: the pop-up ended before");
    return shots[found->second];
}

std::vector<std::string> PopupRig::filesOnC() const {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(pc.driveC)) {
        std::string name = entry.path().filename().string();
        for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        files.push_back(name);
    }
    // Sorted after upper-casing, so neither directory order nor letter case affects a comparison.
    std::sort(files.begin(), files.end());
    return files;
}

void PopupRig::hookDos() {
    // The old vector has to be read before the new one is set, since the handler passes each call
    // on to it. onDosCall therefore sees the registers as the caller left them, before DOS acts.
    previousDos = dosGetVector(0x21);
    FarPtr hook = registerCodeHandler(0x0010, "dos-watch", [this](Regs& regs) {
        onDosCall(regs);
        callAsInterrupt(previousDos, regs);
    });
    dosSetVector(0x21, hook);
}
