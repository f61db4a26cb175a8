// A machine with the BIOS alone, driven by a queue of steps: enough for the
// BIOS's own services, without DOS. Port accesses are logged.
#pragma once
#include <cstdint>

#include "platform/addresses.h"
#include "platform/bios_install.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/queued_events.h"

using namespace platform;

struct BiosPc {
    Machine m;
    CurrentMachine current{m};
    QueuedEvents events;

    BiosPc() {
        installBios();
        m.events = &events;
        m.logPorts = true;
    }

    static uint8_t charAt(int row, int column) {
        return peekByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2));
    }
    static uint8_t attributeAt(int row, int column) {
        return peekByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2 + 1));
    }
    static void putCell(int row, int column, uint8_t character, uint8_t attribute) {
        pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2), character);
        pokeByte(VIDEO_COLOUR_SEGMENT, uint16_t(row * 160 + column * 2 + 1), attribute);
    }
};
