// A whole pop-up on a booted PC, for scenario tests: a help file pair made
// by the project's writer, an application screen with its cursor, a small
// registered program whose entry runs runPopup, and a script of keys. The
// screen, the cursor and the clicks are recorded at every key wait, so a
// test can look at what the user saw before each key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "helpdata/popup_driver.h"
#include "helpsource/help_writer.h"
#include "platform/machine.h"
#include "program/patch_block.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace helpdata;
using namespace helpsource;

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
    std::string text(int row, int column, int length) const;
    std::string row(int r) const { return r < int(rows.size()) ? rows[size_t(r)] : std::string(); }
};

// The PatchBlock as delivered, with the help files on drive C:.
PatchBlock testPatchBlock();

// A topic under one key whose lines are "KEY 02", "KEY 03"... after its
// heading line "%%KEY".
TopicSource numberedTopic(const std::string& key, int lines, uint8_t endRule = 0);

struct PopupRig {
    BootedPc pc;
    PatchBlock patch = testPatchBlock();
    int popups = 1;                              // runPopup calls of the program
    std::vector<Snapshot> shots;                 // one a key wait, then the end
    std::function<void(const Regs&)> onDosCall;  // sees every INT 21h of the pop-up
    std::function<void()> betweenPopups;
    std::function<void()> afterEachPopup;  // runs inside the program

    PopupRig() { appScreen({}); }

    void help(const std::vector<TopicSource>& topics);

    // The application's screen: every row filled with a pattern in
    // attribute 0x1E, then `lines` written from row 0; the cursor at
    // (row, column) with the shape 0x0607.
    void appScreen(const std::vector<std::string>& lines, uint8_t row = 24, uint8_t column = 0,
                   uint16_t shape = 0x0607);
    // A word on a row of the application's screen with the cursor on it.
    void cursorOnWord(const std::string& word, uint8_t row);

    // Chords (chordCodes), each pressed and released when the pop-up waits
    // for a key.
    void keys(const std::vector<std::string>& chords);
    void key(const std::string& chord, int times = 1) { keys(std::vector<std::string>(size_t(times), chord)); }
    // A keystroke put straight into the BIOS keyboard buffer (putKeystroke)
    // when the pop-up waits for a key.
    void keystroke(uint16_t scanAndCharacter);
    // A step that presses nothing, run when the pop-up next waits for a key
    // (it takes no snapshot).
    void then(std::function<void()> step) { pc.events.steps.push_back(std::move(step)); }
    // Names the screen as the keys given so far leave it: the one seen at
    // the next key wait, or at the end when no key follows.
    void look(const std::string& name) { looks[name] = keysGiven; }

    Snapshot snapshot();

    // Runs the program; afterwards `shots` holds the screen before each
    // scripted key and, last, the screen after the last pop-up.
    void run();

    const Snapshot& opened() const { return shots.front(); }
    // The screen named with `look`; throws for a name never given or a
    // screen the pop-up ended before showing.
    const Snapshot& seen(const std::string& name) const;
    const Snapshot& last() const { return shots.back(); }

    // The names of the files on drive C:, upper-cased.
    std::vector<std::string> filesOnC() const;

private:
    size_t keysGiven = 0;
    std::map<std::string, size_t> looks;  // a name and the snapshot it names
    FarPtr previousDos{};
    void hookDos();
};
