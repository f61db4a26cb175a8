/*
 * Provides four small programs for the simulated machine, each handed out as an image that pairs a
 * name with its main function. echo and cat write to the DOS console and exit, keys reports
 * keystrokes until Esc, and hooker goes resident with a keyboard handler. hookerMain and
 * hookerKeyboard share two fields in hooker's data segment: the replaced vector and a count of key
 * presses.
 */
#include "sim/demo_programs.h"

#include <cstdio>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"

namespace sim {

namespace {
// hooker's data segment.
constexpr uint16_t HOOKER_PREVIOUS_VECTOR = 0x0000;  // LeFar
// Lies right behind the four bytes of the far pointer.
constexpr uint16_t HOOKER_COUNT = 0x0004;            // Le16

void echoMain() {
    std::vector<std::string> args = platform::dosArguments();
    std::string line;
    // Starts at 1, as entry 0 is not an argument to echo. The words are joined by single blanks,
    // whatever stood between them.
    for (size_t i = 1; i < args.size(); i++) line += (i > 1 ? " " : "") + args[i];
    platform::dosWriteConsole(line + "\r\n");
    platform::dosExit(0);
}

void catMain() {
    std::vector<std::string> args = platform::dosArguments();
    std::string name = args.size() > 1 ? args[1] : "";
    int handle = platform::dosOpen(name, 0);
    if (handle < 0) {
        platform::dosWriteConsole("cat: cannot open " + name + "\r\n");
        platform::dosExit(1);
    }
    char buffer[512];
    int32_t count;
    // Reading goes on in pieces of up to 512 bytes until the count is 0 at the end of the file or
    // negative on an error. The file is closed in both cases before the two are told apart.
    while ((count = platform::dosRead(handle, buffer, sizeof buffer)) > 0)
        platform::dosWriteConsole(std::string_view(buffer, size_t(count)));
    platform::dosClose(handle);
    if (count < 0) {
        platform::dosWriteConsole("cat: cannot read " + name + "\r\n");
        platform::dosExit(1);
    }
    platform::dosExit(0);
}

void keysMain() {
    int count = 0;
    while (true) {
        uint16_t key = platform::biosReadKey();
        uint8_t character = uint8_t(key);
        char line[64];
        std::snprintf(line, sizeof line, "%04X %c shift %02X tick %u\r\n", key,
                      character >= 0x20 && character < 0x7F ? char(character) : '.', platform::biosShiftFlags(),
                      platform::peekDword(platform::BDA_SEGMENT, platform::BDA_TICK_COUNT));
        platform::dosWriteConsole(line);
        // Esc is printed but not counted, so three keys and then Esc exit with 3. The exit code is
        // one byte: 256 keys before Esc give 0 again.
        if ((key >> 8) == platform::SCAN_ESC) platform::dosExit(uint8_t(count));
        count++;
    }
}

void hookerKeyboard(platform::Regs& regs) {
    uint8_t code = platform::portIn(platform::PORT_KEYBOARD_DATA);
    // Releases are not counted, but they still go on to the previous handler below, which must see
    // both halves of a keystroke.
    if (!(code & platform::SCAN_BREAK_BIT)) {
        platform::Le16& count = platform::recordAt<platform::Le16>(platform::programDataSegment(), HOOKER_COUNT);
        count = uint16_t(count + 1);
        uint16_t video = platform::peekByte(platform::BDA_SEGMENT, platform::BDA_VIDEO_MODE) == 7
                             ? platform::VIDEO_MONO_SEGMENT
                             : platform::VIDEO_COLOUR_SEGMENT;
        uint16_t corner = (platform::SCREEN_COLUMNS - 1) * 2;
        // Shows the count's last digit in the top right corner, so the twelfth key press shows
        // '2'.
        platform::pokeByte(video, corner, uint8_t('0' + count % 10));
        platform::pokeByte(video, uint16_t(corner + 1), 0x70);
    }
    platform::callAsInterrupt(
        platform::recordAt<platform::LeFar>(platform::programDataSegment(), HOOKER_PREVIOUS_VECTOR), regs);
}

void hookerMain() {
    // The previous vector and the count must be in place before the new vector is set: a key may
    // arrive right after that, and the handler would otherwise jump through an unset pointer.
    platform::recordAt<platform::LeFar>(platform::programDataSegment(), HOOKER_PREVIOUS_VECTOR) =
        platform::dosGetVector(0x09);
    platform::recordAt<platform::Le16>(platform::programDataSegment(), HOOKER_COUNT) = 0;
    platform::dosSetVector(0x09, platform::registerCodeHandler(0, "hooker keyboard", hookerKeyboard));
    platform::dosKeepResident(platform::programParagraphsInUse());
    platform::dosExit(1);
}
}  // namespace

platform::ProgramImage echoProgram() { return {"echo", echoMain, 1, 1, 1, {}}; }
platform::ProgramImage catProgram() { return {"cat", catMain, 1, 1, 1, {}}; }
platform::ProgramImage keysProgram() { return {"keys", keysMain, 1, 1, 1, {}}; }
platform::ProgramImage hookerProgram() { return {"hooker", hookerMain, 1, 1, 1, {}}; }

}  // namespace sim
