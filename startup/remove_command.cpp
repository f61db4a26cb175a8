/*
 * Turns the result of the removal into a console message and then into the exit code, and never
 * goes back to the option loop that called it.
 */
#include "startup/remove_command.h"

#include "platform/dos.h"
#include "resident/removal.h"

namespace startup {

void removeCommand() {
    int result = resident::removeResident();
    switch (result) {
        case resident::REMOVED: platform::dosWriteConsole("Program removed\r\n"); break;
        case resident::NOT_LOADED: platform::dosWriteConsole("Can not remove, Program not loaded!\r\n\x07"); break;
        case resident::LOADED_ABOVE:
            platform::dosWriteConsole("Can not remove, Another program loaded above\r\n\x07");
            break;
        // A result without a message of its own ends the program silently, its low byte still
        // being the exit code.
        default: break;
    }
    platform::dosExit(uint8_t(result));
}

}  // namespace startup
