// A Help and HDX pair of any bytes as the files of pop-ups on a fresh PC,
// with the word under the application's cursor and the keys pressed in the
// window taken from the input.
//
// Input: flags (bit 0: monochrome video mode), cursor row, cursor column,
// the word's length and bytes, the key count and key choices, the HDX
// file's length (16 bits) and bytes; the rest is the Help file.
//
// Checked: the files are never changed, every pop-up puts the cursor shape
// back and deletes its TMP file, and one left with Esc restores the screen
// and the cursor as they were.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/fuzz_targets.h"
#include "helpdata/popup_driver.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "program/patch_block.h"

using namespace platform;
using namespace program;
using namespace helpdata;

namespace {

constexpr int MAX_POPUPS = 4;
constexpr int WORD_MAX = 24;
constexpr int KEYS_MAX = 64;
// Keys pressed after the input's own, enough to leave error boxes, the
// Key Usage box and the help index in most states; a pop-up that still
// waits after them ends the run where it is.
constexpr int CLOSING_ESCAPES = 8;

struct Screen {
    std::vector<uint8_t> cells;
    CursorState cursor;
};

Screen readScreen() {
    Screen screen;
    screen.cells.resize(SCREEN_ROWS * SCREEN_COLUMNS * 2);
    copyFromMemory(screen.cells.data(), currentVideoSegment(), 0, uint32_t(screen.cells.size()));
    screen.cursor = biosReadCursor();
    return screen;
}

void paintApplication(const std::string& word, uint8_t row, uint8_t column) {
    uint16_t segment = currentVideoSegment();
    for (int r = 0; r < SCREEN_ROWS; r++)
        for (int c = 0; c < SCREEN_COLUMNS; c++) {
            char ch = r == row ? ' ' : char('a' + (r + c) % 26);
            if (r == row && c >= column && size_t(c - column) < word.size()) ch = word[size_t(c - column)];
            pokeByte(segment, uint16_t(r * 160 + c * 2), uint8_t(ch));
            pokeByte(segment, uint16_t(r * 160 + c * 2 + 1), uint8_t(0x1E + c % 3));
        }
    biosSetCursor(row, column);
    biosSetCursorShape(0x0607);
}

std::vector<uint8_t> popupBlock() {
    auto bytes = deliveredPatchBlock();
    PatchBlock block;
    std::memcpy(&block, bytes.data(), sizeof block);
    std::memset(block.helpFile, 0, sizeof block.helpFile);
    std::memset(block.hdxFile, 0, sizeof block.hdxFile);
    std::strcpy(block.helpFile, "C:\\HELP.HLP");
    std::strcpy(block.hdxFile, "C:\\HELP.HDX");
    std::vector<uint8_t> data(sizeof block);
    std::memcpy(data.data(), &block, sizeof block);
    return data;
}

}  // namespace

int fuzzPopupFiles(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t flags = in.byte();
    uint8_t row = uint8_t(in.byte() % SCREEN_ROWS);
    uint8_t column = uint8_t(in.byte() % SCREEN_COLUMNS);
    std::string word = in.bytes(in.byte() % (WORD_MAX + 1));
    std::vector<ScriptedKey> keys;
    for (int count = in.byte() % (KEYS_MAX + 1); count > 0; count--) keys.push_back(scriptedKey(in.byte()));
    std::string hdx = in.bytes(in.word());
    std::string help = in.rest();

    FuzzPc pc;
    if (flags & 1) setVideoMode(7);
    pc.writeFile("HELP.HDX", hdx);
    pc.writeFile("HELP.HLP", help);

    int keysLeft = int(keys.size());
    ScriptedKey lastKey{0xFF};
    for (ScriptedKey key : keys)
        pc.events.steps.push_back([&, key] {
            keysLeft--;
            lastKey = key;
            typeKey(key);
        });
    for (int i = 0; i < CLOSING_ESCAPES; i++)
        pc.events.steps.push_back([&] {
            lastKey = {0x01};
            typeKey(lastKey);
        });

    std::vector<uint8_t> block = popupBlock();
    ProgramImage image;
    image.name = "POPFUZZ";
    image.dataParagraphs = PROGRAM_DATA_BYTES / 16;
    image.initialData = [&block](const ExecutableReader&) { return block; };
    image.entry = [&] {
        for (int popup = 0; popup < MAX_POPUPS && (popup == 0 || keysLeft > 0); popup++) {
            paintApplication(word, row, column);
            Screen before = readScreen();
            runPopup();
            Screen after = readScreen();
            fuzzCheck(after.cursor.shape == before.cursor.shape, "the cursor shape was not put back");
            fuzzCheck(pc.files() == std::vector<std::string>{"HELP.HDX", "HELP.HLP"}, "a pop-up left a file behind");
            if (lastKey.scanCode == 0x01) {
                fuzzCheck(after.cells == before.cells, "Esc did not restore the screen");
                fuzzCheck(after.cursor.row == before.cursor.row && after.cursor.column == before.cursor.column,
                          "Esc did not put the cursor back");
            }
        }
    };
    registerProgram(image);
    try {
        runProgram("POPFUZZ", {});
    } catch (const EventsExhausted&) {
        // A pop-up still waiting for a key after the closing ones.
    }
    fuzzCheck(pc.readFile("HELP.HDX") == hdx && pc.readFile("HELP.HLP") == help, "a pop-up changed its files");
    return 0;
}
