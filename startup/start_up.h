// The program's entry: clears the screen, prints the banner, takes the
// options, reports the configuration (storing it in the executable when
// there were options) and installs the resident kernel.
#pragma once

namespace startup {

// argv[0] is the program's path; returns the exit code when the installation
// fails. Does not return when the program goes resident, shows the usage
// text, refuses an option or removes (-R).
int main(int argc, char* argv[]);

}  // namespace startup
