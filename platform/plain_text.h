// DOS console output as plain text, the form it takes in a file, a pipe or
// the simulator's output: "\r\n" line ends become "\n", every other byte
// stands as it is. A carriage return that ends one write may begin a line
// end in the next, so it is held until the next byte shows what it is.
#pragma once
#include <string>
#include <string_view>

namespace platform {

struct PlainText {
    bool carriageReturnHeld = false;
};

// The plain text of the next piece of console output.
std::string toPlainText(PlainText& plain, std::string_view text);
// The carriage return still held, as it stands, or nothing; none is held
// afterwards.
std::string flushPlainText(PlainText& plain);

}  // namespace platform
