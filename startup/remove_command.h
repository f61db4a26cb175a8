// -R: removes the resident copy and ends the program with the result.
#pragma once

namespace startup {

[[noreturn]] void removeCommand();

}  // namespace startup
