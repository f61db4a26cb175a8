/*
 * Converts console output piece by piece, with PlainText carrying an undecided carriage return
 * between calls.
 */
#include "platform/plain_text.h"

namespace platform {

std::string toPlainText(PlainText& plain, std::string_view text) {
    std::string out;
    for (char c : text) {
        // Thus "\r\r\n" becomes "\r\n": only the last return is dropped.
        if (plain.carriageReturnHeld && c != '\n') out += '\r';
        plain.carriageReturnHeld = c == '\r';
        if (!plain.carriageReturnHeld) out += c;
    }
    return out;
}

std::string flushPlainText(PlainText& plain) {
    std::string out = plain.carriageReturnHeld ? "\r" : "";
    plain.carriageReturnHeld = false;
    return out;
}

}  // namespace platform
