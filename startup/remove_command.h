// -R: removes the resident copy and ends the program with the result.
#pragma once

[[noreturn]] void removeCommand();
