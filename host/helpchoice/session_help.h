// The help choice on the session's PC: the files the resident copy is
// configured with, and the substitute that gives the program the chosen
// pair when it opens them.
#pragma once
#include "host/helpchoice/help_choice.h"

namespace host {

// The host files of the resident copy's Help and index files, and whether
// they are the delivered configuration's. Call with the session's machine
// current, after the start went resident.
HelpSetting residentHelpSetting();

// From now on the program's opens of its files get the chosen pair, the
// index in the order the pty's foreground program wants.
void offerChosenHelp(const HelpChoice& choice, int ptyMaster);

}  // namespace host
