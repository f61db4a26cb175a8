// Back and forward over the topics of one pop-up: every jump to another
// topic keeps the one left, with its top line and cursor cell, so that it
// can be shown again as it stood.
#pragma once

namespace viewer {

// Forgets every topic: the start of a pop-up.
void resetHistory();
// Called as a jump leaves the topic on show (when one is): keeps it and
// drops the topics gone back over.
void rememberTopicLeft();
// Notes the HDX position and end rule the topic now on show was chosen
// with; from now on a jump keeps it.
void noteTopicShown();
// Shows the topic before the last jump, or the one gone back from; false
// (nothing changes) when there is none.
bool goBack();
bool goForward();

}  // namespace viewer
