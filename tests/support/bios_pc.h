// A machine with the BIOS alone, driven by a queue of steps: enough for the
// BIOS's own services, without DOS.
#pragma once
#include <cstdint>

#include "platform/machine.h"
#include "platform/queued_events.h"

using namespace platform;

struct BiosPc {
    Machine m;
    CurrentMachine current{m};
    QueuedEvents events;

    BiosPc();

    // A cell of page 0 of the colour buffer.
    static uint8_t charAt(int row, int column);
    static uint8_t attributeAt(int row, int column);
    static void putCell(int row, int column, uint8_t character, uint8_t attribute);
};
