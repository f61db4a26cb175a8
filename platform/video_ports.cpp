// The colour adapter's status port. Its retrace bit turns over at every
// read, so a program that waits for the end and then the start of a
// retrace gets through in two reads.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/bios_state.h"
#include "platform/machine.h"

namespace platform {

void installVideoPorts() {
    machine().portReaders[PORT_CGA_STATUS] = [] {
        bool& retrace = machine().bios->retrace;
        uint8_t value = retrace ? CGA_STATUS_RETRACE : 0;
        retrace = !retrace;
        return value;
    };
}

}  // namespace platform
