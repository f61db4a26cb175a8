// A whole pop-up on a booted PC, for scenario tests: a help file pair made
// by the project's writer, an application screen with its cursor, a small
// registered program whose entry runs runPopup, and a script of keys. The
// screen, the cursor and the clicks are recorded at every key wait, so a
// test can look at what the user saw before each key.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "booted_pc.h"
#include "helpdata/help_writer.h"
#include "helpdata/popup_driver.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "popup_fixture.h"
#include "program/patch_block.h"

using namespace platform;
using namespace program;
using namespace helpdata;

// What the screen showed at one moment.
struct Snapshot {
    std::vector<std::string> rows;  // as screenRows() gives them
    std::vector<uint8_t> cells;     // page 0: character and attribute bytes
    uint8_t cursorRow = 0;
    uint8_t cursorColumn = 0;
    uint16_t cursorShape = 0;
    int clicks = 0;  // clicks since the snapshot before
    int tones = 0;   // any other sound since the snapshot before

    char at(int row, int column) const { return char(cells[size_t(row * 160 + column * 2)]); }
    uint8_t attr(int row, int column) const { return cells[size_t(row * 160 + column * 2 + 1)]; }
    std::string text(int row, int column, int length) const {
        std::string s;
        for (int c = column; c < column + length; c++) s += at(row, c);
        return s;
    }
    std::string row(int r) const { return r < int(rows.size()) ? rows[size_t(r)] : std::string(); }
};

// The PatchBlock as delivered, with the help files on drive C:.
inline PatchBlock testPatchBlock() { return popupPatchBlock("C:\\HELP.HLP", "C:\\HELP.HDX"); }

// A topic under one key whose lines are "KEY 01", "KEY 02"... after its
// heading line "%%KEY".
inline TopicSource numberedTopic(const std::string& key, int lines, uint8_t endRule = 0) {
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

struct PopupRig {
    BootedPc pc;
    PatchBlock patch = testPatchBlock();
    int popups = 1;                                // runPopup calls of the program
    std::vector<Snapshot> shots;                   // one a key wait, then the end
    std::function<void(const Regs&)> onDosCall;    // sees every INT 21h of the pop-up
    std::function<void()> betweenPopups;
    std::function<void()> afterEachPopup;          // runs inside the program

    PopupRig() { appScreen({}); }

    void help(const std::vector<TopicSource>& topics) { writeHelpFiles(buildHelpFiles(topics), pc.driveC); }

    // The application's screen: every row filled with a pattern in
    // attribute 0x1E, then `lines` written from row 0; the cursor at
    // (row, column) with the shape 0x0607.
    void appScreen(const std::vector<std::string>& lines, uint8_t row = 24, uint8_t column = 0,
                   uint16_t shape = 0x0607) {
        uint16_t segment = currentVideoSegment();
        for (int r = 0; r < SCREEN_ROWS; r++)
            for (int c = 0; c < SCREEN_COLUMNS; c++) {
                char ch = ' ';
                if (r < int(lines.size()) && c < int(lines[size_t(r)].size())) ch = lines[size_t(r)][size_t(c)];
                pokeByte(segment, uint16_t(r * 160 + c * 2), uint8_t(ch));
                pokeByte(segment, uint16_t(r * 160 + c * 2 + 1), uint8_t(0x1E + (c % 3)));
            }
        biosSetCursor(row, column);
        biosSetCursorShape(shape);
    }

    // A word on a row of the application's screen with the cursor on it.
    void cursorOnWord(const std::string& word, uint8_t row) {
        std::vector<std::string> lines(size_t(row) + 1);
        lines[row] = "  call " + word + "(x);";
        appScreen(lines, row, 7);
    }

    // Keys by name ("Esc", "PgDn", "F7", "/", "lshift+F1"...), each pressed
    // and released when the pop-up waits for a key; a single character
    // without a key name of its own ("?") is typed with its shifts.
    void keys(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            std::vector<uint8_t> codes = codesFor(name);
            pc.events.steps.push_back([this, codes] {
                shots.push_back(snapshot());
                for (uint8_t code : codes) pressKey(code);
                for (auto it = codes.rbegin(); it != codes.rend(); ++it) releaseKey(*it);
            });
        }
    }
    void key(const std::string& name, int times = 1) { keys(std::vector<std::string>(size_t(times), name)); }
    // A keystroke put straight into the BIOS keyboard buffer, as the BIOS
    // stores one that has no key of its own (a character typed with Alt and
    // the keypad has scan code 0).
    void keystroke(uint16_t scanAndCharacter) {
        pc.events.steps.push_back([this, scanAndCharacter] {
            shots.push_back(snapshot());
            uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
            pokeWord(BDA_SEGMENT, tail, scanAndCharacter);
            tail = uint16_t(tail + 2);
            if (tail >= BDA_KEYBOARD_BUFFER_END) tail = BDA_KEYBOARD_BUFFER;
            pokeWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL, tail);
        });
    }
    // A step that presses nothing, run when the pop-up next waits for a key
    // (it takes no snapshot).
    void then(std::function<void()> step) { pc.events.steps.push_back(std::move(step)); }

    Snapshot snapshot() {
        Snapshot shot;
        shot.rows = screenRows();
        uint16_t segment = currentVideoSegment();
        shot.cells.resize(SCREEN_ROWS * 160);
        copyFromMemory(shot.cells.data(), segment, 0, uint32_t(shot.cells.size()));
        uint16_t position = peekWord(BDA_SEGMENT, BDA_CURSOR_POSITIONS);
        shot.cursorRow = uint8_t(position >> 8);
        shot.cursorColumn = uint8_t(position);
        shot.cursorShape = peekWord(BDA_SEGMENT, BDA_CURSOR_SHAPE);
        for (const SpeakerEvent& sound : takeSpeakerEvents()) (sound.frequencyHz == 0 ? shot.clicks : shot.tones)++;
        return shot;
    }

    // Runs the program; afterwards `shots` holds the screen before each
    // scripted key and, last, the screen after the last pop-up.
    void run() {
        takeSpeakerEvents();
        std::vector<uint8_t> data = patchBlockData(patch);
        ProgramImage image;
        image.name = "POPTEST";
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
            ADD_FAILURE() << "the pop-up waited for another key after the " << shots.size() << " scripted ones";
        }
        shots.push_back(snapshot());
        EXPECT_TRUE(pc.events.steps.empty()) << pc.events.steps.size() << " scripted keys were not read";
    }

    const Snapshot& opened() const { return shots.front(); }
    // The screen after the key with this index (0: the first key) was acted on.
    const Snapshot& after(size_t keyIndex) const { return shots.at(keyIndex + 1); }
    const Snapshot& last() const { return shots.back(); }

    // The names of the files on drive C:, upper-cased.
    std::vector<std::string> filesOnC() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(pc.driveC)) {
            std::string name = entry.path().filename().string();
            for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static std::vector<uint8_t> codesFor(const std::string& name) {
        std::vector<uint8_t> codes;
        size_t from = 0;
        while (from <= name.size()) {
            size_t plus = name.find('+', from + 1);
            if (plus == std::string::npos) plus = name.size();
            std::string part = name.substr(from, plus - from);
            int scan = scanCodeForName(part);
            if (scan >= 0) {
                codes.push_back(uint8_t(scan));
            } else {
                std::vector<uint8_t> typed = part.size() == 1 ? keysForCharacter(part[0]) : std::vector<uint8_t>{};
                if (typed.empty()) throw std::invalid_argument("no key for " + name);
                codes.insert(codes.end(), typed.begin(), typed.end());
            }
            from = plus + 1;
        }
        return codes;
    }

    FarPtr previousDos{};
    void hookDos() {
        previousDos = dosGetVector(0x21);
        FarPtr hook = registerCodeHandler(0x0010, "dos-watch", [this](Regs& regs) {
            onDosCall(regs);
            callAsInterrupt(previousDos, regs);
        });
        dosSetVector(0x21, hook);
    }
};
