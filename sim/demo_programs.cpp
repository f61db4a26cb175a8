#include "sim/demo_programs.h"

#include <cstdio>

#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"

namespace {
// hooker's data segment.
constexpr uint16_t HOOKER_PREVIOUS_VECTOR = 0x0000;  // LeFar
constexpr uint16_t HOOKER_COUNT = 0x0004;            // Le16

void echoMain() {
    std::vector<std::string> args = dosArguments();
    std::string line;
    for (size_t i = 1; i < args.size(); i++) line += (i > 1 ? " " : "") + args[i];
    dosWriteConsole(line + "\r\n");
    dosExit(0);
}

void catMain() {
    std::vector<std::string> args = dosArguments();
    std::string name = args.size() > 1 ? args[1] : "";
    int handle = dosOpen(name, 0);
    if (handle < 0) {
        dosWriteConsole("cat: cannot open " + name + "\r\n");
        dosExit(1);
    }
    char buffer[512];
    int32_t count;
    while ((count = dosRead(handle, buffer, sizeof buffer)) > 0) dosWriteConsole(std::string_view(buffer, size_t(count)));
    dosClose(handle);
    if (count < 0) {
        dosWriteConsole("cat: cannot read " + name + "\r\n");
        dosExit(1);
    }
    dosExit(0);
}

void keysMain() {
    int count = 0;
    while (true) {
        uint16_t key = biosReadKey();
        uint8_t character = uint8_t(key);
        char line[64];
        std::snprintf(line, sizeof line, "%04X %c shift %02X tick %u\r\n", key,
                      character >= 0x20 && character < 0x7F ? char(character) : '.', biosShiftFlags(),
                      peekDword(BDA_SEGMENT, BDA_TICK_COUNT));
        dosWriteConsole(line);
        if ((key >> 8) == SCAN_ESC) dosExit(uint8_t(count));
        count++;
    }
}

void hookerKeyboard(Regs& regs) {
    uint8_t code = portIn(PORT_KEYBOARD_DATA);
    if (!(code & SCAN_BREAK_BIT)) {
        Le16& count = recordAt<Le16>(programDataSegment(), HOOKER_COUNT);
        count = uint16_t(count + 1);
        uint16_t video = peekByte(BDA_SEGMENT, BDA_VIDEO_MODE) == 7 ? VIDEO_MONO_SEGMENT : VIDEO_COLOUR_SEGMENT;
        uint16_t corner = (SCREEN_COLUMNS - 1) * 2;
        pokeByte(video, corner, uint8_t('0' + count % 10));
        pokeByte(video, uint16_t(corner + 1), 0x70);
    }
    callAsInterrupt(recordAt<LeFar>(programDataSegment(), HOOKER_PREVIOUS_VECTOR), regs);
}

void hookerMain() {
    recordAt<LeFar>(programDataSegment(), HOOKER_PREVIOUS_VECTOR) = dosGetVector(0x09);
    recordAt<Le16>(programDataSegment(), HOOKER_COUNT) = 0;
    dosSetVector(0x09, registerCodeHandler(0, "hooker keyboard", hookerKeyboard));
    dosKeepResident(programParagraphsInUse());
    dosExit(1);
}
}  // namespace

ProgramImage echoProgram() { return {"echo", echoMain, 1, 1, 1, {}}; }
ProgramImage catProgram() { return {"cat", catMain, 1, 1, 1, {}}; }
ProgramImage keysProgram() { return {"keys", keysMain, 1, 1, 1, {}}; }
ProgramImage hookerProgram() { return {"hooker", hookerMain, 1, 1, 1, {}}; }
