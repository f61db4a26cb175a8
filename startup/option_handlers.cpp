#include <cstring>
#include <string>

#include "program/patch_block.h"
#include "startup/console_text.h"
#include "startup/key_letters.h"
#include "startup/options.h"

namespace startup {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value of -S, -W, -T, -B and -F starts at the third character, or at
// the fourth when the third is ':'.
int valueIndex(const char* arg) { return arg[2] == ':' ? 3 : 2; }

struct LetterValue {
    char letter;
    uint8_t value;
};

// The value of `letter` in `table`, or -1.
template <size_t N>
int lookUp(const LetterValue (&table)[N], char letter) {
    for (const LetterValue& entry : table)
        if (letter != '\0' && entry.letter == letter) return entry.value;
    return -1;
}

constexpr LetterValue WINDOW_COLOURS[] = {{'R', 0x4F}, {'G', 0x2E}, {'Y', 0x6F}, {'B', 0x1F},
                                          {'M', 0x5F}, {'C', 0x3F}, {'W', 0x7F}};
constexpr LetterValue TEXT_COLOURS[] = {{'B', 0x01}, {'G', 0x02}, {'C', 0x03}, {'R', 0x04},
                                        {'M', 0x05}, {'W', 0x07}, {'Y', 0x0E}};
constexpr LetterValue BACKGROUND_COLOURS[] = {{'N', 0x00}, {'B', 0x10}, {'G', 0x20}, {'C', 0x30},
                                              {'R', 0x40}, {'M', 0x50}, {'Y', 0x60}, {'W', 0x70}};

constexpr uint8_t FRAME_STYLE_OF_COLOURED_WINDOW = 3;
constexpr uint8_t INTENSE = 0x08;
constexpr std::string_view HDX_EXTENSION = ".HDX";
constexpr size_t NAME_FIELD_SIZE = sizeof program::PatchBlock{}.helpFile;

// Stores `text` in a zero-terminated name field, the rest of it zero.
void storeName(char (&field)[NAME_FIELD_SIZE], std::string_view text) {
    std::memset(field, 0, NAME_FIELD_SIZE);
    std::memcpy(field, text.data(), text.size());
}

}  // namespace

void parseScreenOption(const char* arg) {
    program::PatchBlock& block = program::patchBlock();
    switch (upper(arg[valueIndex(arg)])) {
        case 'A': block.screenSegment = program::SCREEN_AUTO; return;
        case 'C': block.screenSegment = program::SCREEN_COLOUR; return;
        case 'M': block.screenSegment = program::SCREEN_MONO; return;
        default: refuseOption("Invalid S para - A,C or M allowed");
    }
}

void parseHotKeyOption(const char* arg) {
    program::HotKeySpec& hotKey = program::patchBlock().hotKey;
    hotKey.shiftMask = 0;
    hotKey.scanCode = 0;
    for (int i = 2; arg[i] != '\0'; i++) {
        uint16_t bits = 0;
        switch (upper(arg[i])) {
            case 'R': bits = program::HOT_RIGHT_SHIFT; break;
            case 'L': bits = program::HOT_LEFT_SHIFT; break;
            case 'C': bits = program::HOT_CTRL; break;
            case 'A': bits = program::HOT_ALT; break;
            case 'E': bits = program::HOT_EITHER_SHIFT | program::HOT_RIGHT_SHIFT; break;
            case ':': break;
            case '+': parseHotKeyName(arg, i); return;
            default: refuseOption("Invalid -H para ELRCA allowed");
        }
        hotKey.shiftMask = uint16_t(hotKey.shiftMask | bits);
    }
}

void parseHotKeyName(const char* arg, int plusIndex) {
    program::PatchBlock& block = program::patchBlock();
    const char* key = arg + plusIndex + 1;
    char letter = upper(key[0]);
    if (letter < 'A' || letter > 'Z') refuseOption("Invalid hot key, only A-Z and F1-F10 allowed");
    if (letter == 'F' && key[1] != '\0') {
        if (!isDigit(key[1])) refuseOption("Invalid Function key in -H para.");
        int number = key[1] - '0';
        if (key[2] != '\0') {
            if (!isDigit(key[2])) refuseOption("Invalid Function key in -H para");
            number = number * 10 + (key[2] - '0');
        }
        if (number < 1 || number > 10) refuseOption("Invalid F value only F1-F10 allowed");
        block.hotKey.scanCode = uint16_t(FUNCTION_KEY_BASE + number);
        return;
    }
    block.hotKey.scanCode = scanCodeOfLetter(letter);
}

void parseWindowColour(const char* arg) {
    program::PatchBlock& block = program::patchBlock();
    int colour = lookUp(WINDOW_COLOURS, upper(arg[valueIndex(arg)]));
    if (colour < 0) refuseOption("Invalid colour code RGYBMCW only, allowed");
    block.windowColour = uint8_t(colour);
    block.frameStyle = FRAME_STYLE_OF_COLOURED_WINDOW;
}

void parseTextColour(const char* arg) {
    program::PatchBlock& block = program::patchBlock();
    const char* value = arg + valueIndex(arg);
    char letter = upper(value[0]);
    // The argument may end at the letter: never look beyond its end.
    char after = letter == '\0' ? '\0' : upper(value[1]);
    block.textColour &= 0xF0;
    int colour = lookUp(TEXT_COLOURS, letter);
    if (colour < 0) refuseOption("Invalid text colour code RGYBMCW only, allowed");
    block.textColour = uint8_t(block.textColour + colour);
    if (after == 'I') block.textColour |= INTENSE;
}

void parseBackgroundColour(const char* arg) {
    program::PatchBlock& block = program::patchBlock();
    block.textColour &= 0x0F;
    int colour = lookUp(BACKGROUND_COLOURS, upper(arg[valueIndex(arg)]));
    if (colour < 0) refuseOption("Invalid background colour code RGYBMCW or N for none, only, allowed");
    block.textColour = uint8_t(block.textColour + colour);
}

void parseFileOption(const char* arg) {
    std::string_view name(arg + valueIndex(arg));
    if (name.size() > size_t(FILE_NAME_MAX)) refuseOption("Invalid File name, too long! (60 max)", false);
    // A '.' among the last four characters starts the extension that the
    // HDX name replaces; without one the HDX name is the name plus ".HDX".
    size_t stem = name.size();
    for (size_t i = name.size(); i > 0 && i + 4 > name.size(); i--) {
        if (name[i - 1] == '.') {
            stem = i - 1;
            break;
        }
    }
    std::string hdxName(name.substr(0, stem));
    hdxName += HDX_EXTENSION;
    // Sixty characters without an extension would need 64 for the HDX name
    // and its terminator, one more than its field holds: such a name is
    // refused as too long, before anything is stored.
    if (hdxName.size() >= NAME_FIELD_SIZE) refuseOption("Invalid File name, too long! (60 max)", false);
    program::PatchBlock& block = program::patchBlock();
    storeName(block.helpFile, name);
    storeName(block.hdxFile, hdxName);
}

}  // namespace startup
