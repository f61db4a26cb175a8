/*
 * Builds the report from the running copy's PatchBlock as one string and prints it before any
 * patching, because patchExecutable writes its own lines to the console. The small helpers turn
 * the raw screen segment, shift mask and scan code into words, and each has an answer for a value
 * it does not know.
 */
#include "startup/status_report.h"

#include <cstring>
#include <string>

#include "platform/dos.h"
#include "program/patch_block.h"
#include "startup/console_text.h"
#include "startup/key_letters.h"
#include "startup/self_patch.h"

namespace startup {

namespace {

// A zero-terminated name field; a block stored by other means may lack the
// zero, and the text then ends with the field.
template <size_t N>
std::string_view fieldText(const char (&field)[N]) {
    return std::string_view(field, strnlen(field, N));
}

std::string screenTypeLine(uint16_t screenSegment) {
    switch (screenSegment) {
        case program::SCREEN_AUTO: return std::string("AUTO") + std::string(LINE_END);
        case program::SCREEN_MONO: return std::string("MONO") + std::string(LINE_END);
        case program::SCREEN_COLOUR: return std::string("COLOUR") + std::string(LINE_END);
        // An unknown segment gives neither a word nor a line end, so the next heading follows on
        // the same line.
        default: return "";
    }
}

std::string hotKeyText(const program::HotKeySpec& hotKey) {
    std::string text;
    uint16_t mask = hotKey.shiftMask;
    // The either-shift bit takes precedence: with it set, the left and right bits are not looked
    // at.
    if (mask & program::HOT_EITHER_SHIFT) {
        text += "Either Shift+";
    } else {
        if (mask & program::HOT_RIGHT_SHIFT) text += "Right Shift+";
        if (mask & program::HOT_LEFT_SHIFT) text += "Left Shift+";
    }
    if (mask & program::HOT_CTRL) text += "Ctrl+";
    if (mask & program::HOT_ALT) text += "Alt+";
    uint16_t scanCode = hotKey.scanCode;
    // Zero stands for no key and is sorted out before the letter lookup, whose own zero result
    // means that the code is not a letter.
    if (scanCode == 0) {
        text += "no key ";
    } else if (char letter = letterOfScanCode(scanCode)) {
        text += letter;
    } else if (scanCode >= FUNCTION_KEY_BASE + 1 && scanCode <= FUNCTION_KEY_BASE + 10) {
        // FUNCTION_KEY_BASE + 7 prints as F7, so with the Ctrl and Alt bits set the whole text is
        // "Ctrl+Alt+F7".
        text += "F" + std::to_string(scanCode - FUNCTION_KEY_BASE);
    } else {
        text += "Unknown scan code!";
    }
    return text;
}

}  // namespace

void printStatusReport(int argc, char* argv[]) {
    const program::PatchBlock& block = program::patchBlock();
    std::string text = "Screen type : " + screenTypeLine(block.screenSegment);
    text += "Hotkey combo: " + hotKeyText(block.hotKey);
    text += std::string(LINE_END) + "Data file   : " + std::string(fieldText(block.helpFile));
    text += std::string(LINE_END) + "HDX  file   : " + std::string(fieldText(block.hdxFile));
    platform::dosWriteConsole(text);
    if (argc > 1) patchExecutable(argv[0]);
    platform::dosWriteConsole("\r\n\r\n\r\n* Installed *\r\n\r\n");
}

}  // namespace startup
