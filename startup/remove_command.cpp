#include "startup/remove_command.h"

#include "platform/dos.h"
#include "resident/removal.h"

void removeCommand() {
    int result = removeResident();
    switch (result) {
        case REMOVED: dosWriteConsole("Program removed\r\n"); break;
        case NOT_LOADED: dosWriteConsole("Can not remove, Program not loaded!\r\n\x07"); break;
        case LOADED_ABOVE: dosWriteConsole("Can not remove, Another program loaded above\r\n\x07"); break;
        default: break;
    }
    dosExit(uint8_t(result));
}
