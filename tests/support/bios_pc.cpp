/*
 * Installs the BIOS on the machine, then attaches the event queue and port log, and reaches into
 * colour text memory at two bytes a cell, 160 a row: row 1, column 3 has its character at 166 and
 * attribute at 167.
 */
#include "tests/support/bios_pc.h"

#include "platform/addresses.h"
#include "platform/bios_install.h"
#include "platform/memory.h"

using namespace platform;

BiosPc::BiosPc() {
    installBios();
    m.events = &events;
    m.logPorts = true;
}

uint8_t BiosPc::charAt(int row, int column) { return peekByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2)); }

uint8_t BiosPc::attributeAt(int row, int column) {
    return peekByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2 + 1));
}

void BiosPc::putCell(int row, int column, uint8_t character, uint8_t attribute) {
    pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2), character);
    pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2 + 1), attribute);
}
