/*
 * Formats the emulated PC's screen cells, cursor, speaker events and interrupt vectors as text.
 * Cells, cursor and vectors are read afresh at each call, so asking twice gives the same answer
 * while the PC stands still. Speaker events are taken away as they are read, so a second call does
 * not repeat them.
 */
#include "sim/reports.h"

#include <cstdio>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace sim {

std::string cellsLine(int first, int count) {
    uint16_t segment = platform::currentVideoSegment();
    std::string line;
    for (int i = 0; i < count; i++) {
        // A cell is two bytes, character then attribute: cell 81 is at offset 162.
        uint16_t offset = uint16_t((first + i) * 2);
        char cell[8];
        std::snprintf(cell, sizeof cell, "%s%02X:%02X", i ? " " : "", platform::peekByte(segment, offset),
                      platform::peekByte(segment, uint16_t(offset + 1)));
        line += cell;
    }
    return line;
}

std::string cursorLine() {
    // The row is the high byte and the column the low one: 0C05h prints as "cursor 12 5".
    uint16_t position = platform::peekWord(platform::BDA_SEGMENT, platform::BDA_CURSOR_POSITIONS);
    char line[48];
    std::snprintf(line, sizeof line, "cursor %u %u shape %04X", position >> 8, position & 0xFF,
                  platform::peekWord(platform::BDA_SEGMENT, platform::BDA_CURSOR_SHAPE));
    return line;
}

std::vector<std::string> soundLines() {
    std::vector<std::string> lines;
    for (const platform::SpeakerEvent& event : platform::takeSpeakerEvents()) {
        std::string turns = std::to_string(event.loopTurns) + " turns";
        // A frequency of zero marks a click, which has only a length.
        lines.push_back(event.frequencyHz ? "tone " + std::to_string(event.frequencyHz) + " Hz " + turns
                                          : "click " + turns);
    }
    if (lines.empty()) lines.push_back("(none)");
    return lines;
}

std::vector<std::string> vectorLines() {
    std::vector<std::string> lines;
    for (uint8_t number : {0x08, 0x09, 0x13, 0x24, 0x28}) {
        platform::FarPtr target = platform::readVector(number);
        // A vector may point where no handler is registered; the null entry is then printed as
        // such.
        const platform::HandlerEntry* entry = platform::handlerAt(target);
        char line[32];
        std::snprintf(line, sizeof line, "%02X %04X:%04X ", number, target.segment, target.offset);
        lines.push_back(line + (entry ? entry->name : std::string("(no handler)")));
    }
    return lines;
}

}  // namespace sim
