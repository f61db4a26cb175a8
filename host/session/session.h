// The terminal session: the event source that drives the emulated PC from
// the outer terminal, the hosted program's pty and real time, blocking in
// poll() on whatever the PC's present wait can use.
#pragma once
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "host/keys/key_decode.h"
#include "host/keys/key_scan.h"
#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "host/screen/session_mirror.h"
#include "host/session/pty.h"
#include "host/session/signals.h"
#include "host/session/terminal.h"
#include "host/starts/start_server.h"
#include "platform/machine.h"

namespace host {

// Thrown out of the PC when a signal ends the session, wherever the PC is.
struct SessionSignalled {
    int signal;
};

// The PC's clock: 18.2 ticks a second (1193182 / 65536 Hz).
constexpr std::chrono::nanoseconds TICK{54925494};
// After a suspend, at most this many ticks are caught up at once.
constexpr int TICK_CATCH_UP_MAX = 18;
// Output is shown at most this often, and while it floods in, this often.
constexpr std::chrono::milliseconds FRAME{16};
constexpr std::chrono::milliseconds FLOOD_FRAME{40};
// Output read since the last frame beyond which it counts as a flood.
constexpr size_t FLOOD_BYTES = size_t{64} * 1024;

struct SessionSource : platform::EventSource {
    SessionSource(OuterTerminal& outer, HostedProgram hosted, SignalPipe caught, int rows, int cols);
    bool advance() override;

    OuterTerminal& term;
    HostedProgram child;
    SignalPipe signals;
    int termRows, termCols;
    ScreenModel model;
    Mirror mirror;
    OuterScreen shown;
    KeyDecoder decoder;
    PcKeyboard keyboard;
    std::deque<InputEvent> input;  // decoded, not yet delivered
    std::string toPty;             // input for the hosted program, not yet taken
    Damage damage;                 // of the model, not yet mirrored into the video buffer
    Clock::time_point nextTick;
    Clock::time_point frameDue;
    bool keysHeldForTick = false;  // the hot key was taken: the next keys are the window's
    bool resizeHeld = false;
    bool childEnded = false;
    bool ptyEnded = false;
    int exitStatus = 0;
    bool frameWanted = true;
    size_t readSinceFrame = 0;
    // Starts typed in the hosted program, run at the top level; none
    // without a socket.
    StartServer* starts = nullptr;
    std::string exePath;  // what those starts load and patch

    // One pass of the loop's work; the parts are in session.cpp.
    void readTerminal();
    bool readPty();   // true when it took all there was
    void writePty();  // what the pty takes now of `toPty`
    void readSignals(int depth);
    void applyResize();
    // The video buffer and BIOS cursor brought in step with the program's
    // screen: before the PC runs, and while its drawing is shown.
    void syncMirror();
    void render(int depth);
    void deliverAtTopLevel(const InputEvent& event);
    void deliverInWindow(const InputEvent& event);
    void runStarts();
};

// The ticks due by `now` on a clock whose next tick is at `nextTick`,
// which moves on past them; after a longer gap (a suspend) the count is
// capped and the clock starts again from `now`.
int ticksDue(Clock::time_point& nextTick, Clock::time_point now);

// Reads the terminal's answer to the kitty keyboard query, up to the
// device attributes that follow it or `wait`; true when the terminal
// speaks the protocol. Other input read meanwhile is kept in `early`.
bool askForKitty(OuterTerminal& term, KeyDecoder& decoder, std::vector<InputEvent>& early,
                 std::chrono::milliseconds wait);

}  // namespace host
