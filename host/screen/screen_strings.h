// The strings and reports of the hosted program's output that libvterm
// leaves to the model: hyperlinks, colour and size queries answered as a
// terminal answers them, and clipboard writes kept for the session.
#pragma once

struct VTermState;

namespace host {

class ScreenModel;

// Has libvterm's `state` hand these to `model`.
void attachModelStrings(ScreenModel& model, VTermState* state);

}  // namespace host
