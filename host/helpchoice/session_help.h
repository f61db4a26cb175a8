// The help choice on the session's PC: the files the resident copy is
// configured with, and the substitute that gives the program the chosen
// pair when it opens them.
#pragma once
#include "host/helpchoice/help_choice.h"

namespace host {

// The host files of the resident copy's Help and index files, and whether
// they are the delivered configuration's; none while no copy is resident.
// Call with the session's machine current.
std::optional<HelpSetting> residentHelpSetting();

// From now on the program's opens of its files get the chosen pair, the
// index in the order the pty's foreground program wants; with a choice
// that substitutes nothing, the files they name.
void offerChosenHelp(const HelpChoice& choice, int ptyMaster);

// After a start on the session's PC: when the resident copy's Help or
// index file is no longer the one `current` was chosen for (a new copy
// installed with another), the help is chosen again, quietly, since the
// session shows its screen, and offered in place of `current`. The new
// choice's notice; none when nothing changed.
std::optional<std::string> followResidentHelp(HelpChoice& current, int ptyMaster);

}  // namespace host
