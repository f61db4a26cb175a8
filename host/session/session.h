// The terminal session: the event source that drives the emulated PC from
// the outer terminal, the hosted program's pty and real time, blocking in
// poll() on whatever the PC's present wait can use.
#pragma once
#include <bitset>
#include <chrono>
#include <deque>
#include <string>
#include <vector>

#include "host/helpchoice/help_choice.h"
#include "host/keys/key_decode.h"
#include "host/keys/key_scan.h"
#include "host/screen/render.h"
#include "host/screen/screen_model.h"
#include "host/screen/session_mirror.h"
#include "host/session/bell_limit.h"
#include "host/session/pty.h"
#include "host/session/signals.h"
#include "host/session/terminal.h"
#include "host/starts/start_server.h"
#include "platform/machine.h"
#include "platform/tick_clock.h"

namespace host {

// Thrown out of the PC when a signal ends the session, wherever the PC is.
struct SessionSignalled {
    int signal;
};

// Output is shown at most this often, and while it floods in, this often.
constexpr std::chrono::milliseconds FRAME{16};
constexpr std::chrono::milliseconds FLOOD_FRAME{40};
// Output read since the last frame beyond which it counts as a flood.
constexpr size_t FLOOD_BYTES = size_t{64} * 1024;

// What a session starts from, all of it known before the PC runs under it.
struct SessionStart {
    KeyDecoder decoder;                // for the terminal's family, with kitty set when its flags are on
    std::vector<InputEvent> early;     // read while the terminal was asked about kitty
    std::vector<std::string> opening;  // written to the program's screen first, one after another
    StartServer* starts = nullptr;     // where starts typed in the hosted program come; none without a socket
    std::string exePath;               // what those starts load and patch
    HelpChoice* help = nullptr;        // what the program's opens of its help files get, chosen again after a start
    bool clipboardWrites = false;      // the program's clipboard writes reach the terminal
    HotKey hotKey;                     // the resident copy's; with no scan code every key may be it
    OuterFeatures features;            // what the terminal can show
    int rows = 24;
    int cols = 80;
};

class SessionSource : public platform::EventSource {
public:
    // The terminal, the signals and the hosted program are the caller's and
    // outlive the session.
    SessionSource(OuterTerminal& outer, const CaughtSignals& caught, HostedProgram& hosted, SessionStart start);
    // Appends to the terminal's pending output the bytes that turn off what
    // the renderer turned on, for restoreTerminal to write before it leaves.
    ~SessionSource() override;
    SessionSource(const SessionSource&) = delete;
    SessionSource& operator=(const SessionSource&) = delete;

    // Runs the session until the PC's present wait has something to take;
    // false when the session is over: the program has ended and its pty has
    // given all it wrote (only ever at the top level). A signal that ends the
    // session is thrown as SessionSignalled. The PC's wait depth says where
    // it is called from, and so what it may do:
    //
    // Depth 0, the top level (runTopLevel): no handler of the PC runs and the
    // hosted program owns the screen. Only here is a resize applied, the
    // program's screen mirrored into the video buffer, the clock's ticks
    // queued, keys handed to the PC one at a time, second starts run and the
    // pty read and written. It returns once ticks are queued. The clock's
    // ticks are woken for only while something on the PC waits for one;
    // otherwise they are counted when the PC next runs.
    //
    // Depth > 0, inside a wait of the PC (the pop-up window's wait for a
    // key): the window owns the screen and the program's screen stands still
    // under it. Only the terminal and the signals are read and the window's
    // frames drawn; no tick is queued, and the pty and the socket wait in the
    // kernel. It returns once an event has queued an interrupt for the PC.
    //
    // A keystroke's path: the terminal's bytes are read (readTerminal) and
    // decoded into `input`, an Esc alone once its wait is over. At the top
    // level the key's scan codes go to the PC's keyboard interrupt, its own
    // make code settled so that its fate is known (deliverAtTopLevel): the
    // resident hook took it, the hot key, and the keys after it wait for the
    // tick that opens the window, queued at once; or the key is encoded for
    // the program's modes into `toPty`. A key that cannot be the hot key
    // (typed text, a paste) skips the PC. All the input read is delivered
    // before writePty gives `toPty` to the pty in one write. Inside a window
    // its scan codes alone are queued for the PC (deliverInWindow) and the
    // waiting handler takes them when advance returns.
    bool advance() override;
    // The hosted program's wait status, once advance has returned false.
    int waitStatus() const { return childStatus; }

private:
    // What the steps of advance report of the PC's part.
    enum class Handover {
        Nothing,  // nothing for the PC: wait for work
        PcRan,    // the PC ran to the end of what it was given, here and now
        PcToRun,  // the PC has interrupts queued to take once advance returns
    };
    // The descriptors a wait watches, and where each is among them.
    struct Watch;

    // The steps of advance, in its order.
    void showOutput(int depth, bool pcRan, Clock::time_point now);
    Handover handOverAtTopLevel(Clock::time_point now);
    Handover handOverInWindow();
    void waitForWork(int depth, Clock::time_point now);
    void takeReady(const Watch& watch, int depth);

    void readTerminal();
    bool readPty();   // true when it took all there was
    void writePty();  // what the pty takes now of `toPty`
    void readSignals(int depth);
    void applyResize();
    // The video buffer and BIOS cursor brought in step with the program's
    // screen: before the PC runs, and while its drawing is shown.
    void syncMirror();
    void render(int depth);
    bool deliverInput();  // true when the PC ran for any of it
    void deliverAtTopLevel(const InputEvent& event);
    bool mayBeHotKey(const InputEvent& event) const;
    bool echoAwaited(Clock::time_point now) const;
    void takeLateKitty();
    void deliverInWindow(const InputEvent& event);
    void deliverAnywhere(const InputEvent& event);
    void runStarts();

    OuterTerminal& term;
    HostedProgram& child;
    const CaughtSignals& signals;
    int termRows, termCols;
    ScreenModel model;
    Mirror mirror;
    OuterScreen shown;
    KeyDecoder decoder;
    PcKeyboard keyboard;
    std::deque<InputEvent> input;  // decoded, not yet delivered
    std::string toPty;             // input for the hosted program, not yet taken
    Damage damage;                 // of the model, not yet mirrored into the video buffer
    platform::TickClock ticks;
    Clock::time_point frameDue;
    Clock::time_point typedAt;       // input last went to the program
    bool keysHeldForTick = false;    // the hot key was taken: the next keys are the window's
    Clock::time_point echoWaitEnd;   // the hot key's tick waits for the echo of keys before it until then
    bool echoCame = false;           // the program has written since the hot key
    Clock::time_point lastOutputAt;  // the program last wrote
    Clock::time_point writtenAt;     // the pty last took input
    bool resizeHeld = false;
    int escapesForResize = 0;  // Esc keys still owed to a window that a resize closes
    bool childEnded = false;
    bool ptyEnded = false;
    int childStatus = 0;
    bool frameWanted = true;
    size_t readSinceFrame = 0;
    BellLimit bells;
    StartServer* starts;
    std::string exePath;
    HelpChoice* help;
    HotKey hotKey;
    // Keys whose press the program was sent: only their releases reach it.
    std::bitset<KEY_COUNT> keysDownForProgram;
};

// Reads the terminal's answer to the kitty keyboard query, up to the
// device attributes that follow it or `wait`; true when the terminal
// speaks the protocol. Other input read meanwhile is kept in `early`. An
// answer that comes later is taken by the session.
bool askForKitty(OuterTerminal& term, KeyDecoder& decoder, std::vector<InputEvent>& early,
                 std::chrono::milliseconds wait);

}  // namespace host
