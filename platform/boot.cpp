/*
 * Fills all 256 interrupt vectors with a do-nothing handler before installing BIOS and DOS; run
 * afterwards, that loop would overwrite any vectors they set.
 */
#include "platform/addresses.h"
#include "platform/bios_install.h"
#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/machine.h"

namespace platform {

void bootMachine(const MachineConfig& config) {
    FarPtr iret = registerHandler({DEFAULT_IRET_OFFSET, BIOS_CODE_SEGMENT}, "default IRET", [](Regs&) {});
    for (int number = 0; number < 256; number++) writeVector(uint8_t(number), iret);
    installBios();
    installDos(config);
}

}  // namespace platform
