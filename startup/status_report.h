// The report of the configuration that a start goes on with.
#pragma once

namespace startup {

// Prints the screen type, the hot key and the two file names of the running
// copy's block; with at least one option (argc above 1) stores the block in
// the executable named by argv[0] first; then "* Installed *".
void printStatusReport(int argc, char* argv[]);

}  // namespace startup
