/*
 * The refusal goes out as one console write, before dosExit, because nothing runs after that call.
 */
#include "startup/console_text.h"

#include <string>

#include "platform/dos.h"

namespace startup {

void refuseOption(std::string_view message, bool lineEnd) {
    std::string text(1, BELL);
    text += message;
    if (lineEnd) text += LINE_END;
    platform::dosWriteConsole(text);
    platform::dosExit(EXIT_REFUSED);
}

}  // namespace startup
