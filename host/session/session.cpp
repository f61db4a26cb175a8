#include "host/session/session.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <utility>

#include "host/helpchoice/session_help.h"
#include "host/keys/key_encode.h"
#include "host/keys/kitty_keyboard.h"
#include "host/session/pty_queue.h"
#include "host/starts/second_start.h"
#include "platform/controls.h"
#include "startup/tick_wait.h"

namespace host {

namespace {
constexpr size_t PTY_CHUNK = size_t{64} * 1024;
constexpr size_t TERMINAL_CHUNK = 4096;
// A terminal that has not taken this much yet gets no new frame of the
// program's output: the frame after it is drawn from what is current then,
// and little stands in front of a window's frame.
constexpr size_t PENDING_FRAME_LIMIT = size_t{16} * 1024;
// Output since the last frame up to which it may be the answer to a key.
constexpr size_t ANSWER_BYTES = size_t{16} * 1024;
// Keys typed just before the hot key are shown by the program before the
// window opens, so that the window finds the word they typed: when the
// program has not answered keys given it up to ECHO_RECENT before, the tick
// waits for its output to go quiet this long, up to ECHO_WAIT.
constexpr std::chrono::milliseconds ECHO_QUIET{2};
constexpr std::chrono::milliseconds ECHO_WAIT{25};
constexpr std::chrono::milliseconds ECHO_RECENT{200};
// Esc keys a window that a resize leaves no room gets, one each time it
// waits, until it closes: a prompt or a filter in it takes one of its own.
constexpr int ESCAPES_FOR_RESIZE = 3;

// The encoders are given only the modes that change the bytes the program
// expects for a key, a paste or a change of focus.
HostedModes hostedModes(const ScreenModel& model) {
    TerminalModes modes = model.modes();
    return {modes.cursorKeys, modes.keypad, modes.bracketedPaste, modes.focusEvents, modes.kittyFlags};
}

// Each code is taken by the PC's keyboard interrupt at once, so that the key
// after a shift finds the shift state it needs.
void deliverCode(uint8_t code) {
    platform::sendKeyboardByte(code);
    platform::deliverIrqs();
}

// Sized to the model: merged with damage of another size, it would count
// as the whole screen. Its rows are kept, to be merged into again.
void clearDamage(Damage& damage, int rows) {
    damage.rows.assign(size_t(rows), Span{});
    damage.scrolled = 0;
}

// Keys whose keystroke carries their own make code and whose modifiers are
// Shift at most: typed text. Any other key may be turned by installation
// into another scan code, so only these can be told from the hot key.
bool typesText(const KeyEvent& key) {
    bool character = (key.key >= Key::Text && key.key <= Key::Space) || key.key == Key::Enter || key.key == Key::Tab ||
                     key.key == Key::Backspace;
    return character && (key.mods & ~MOD_SHIFT) == 0 && key.action != KeyAction::Release;
}

// A deadline already past polls without waiting.
timespec timeoutUntil(Clock::time_point deadline, Clock::time_point now) {
    auto left = std::max(Clock::duration::zero(), deadline - now);
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    return {time_t(ns / 1000000000), long(ns % 1000000000)};
}
}  // namespace

// The first frame is drawn whole: nothing is known of the terminal's screen
// yet.
SessionSource::SessionSource(OuterTerminal& outer, const CaughtSignals& caught, HostedProgram& hosted,
                             SessionStart start)
    : term(outer),
      child(hosted),
      signals(caught),
      termRows(start.rows),
      termCols(start.cols),
      model(start.rows, start.cols),
      decoder(std::move(start.decoder)),
      input(start.early.begin(), start.early.end()),
      ticks(platform::startTickClock(Clock::now())),
      starts(start.starts),
      exePath(std::move(start.exePath)),
      help(start.help),
      hotKey(start.hotKey) {
    keyboard.releasesReported = decoder.kitty;  // the session's kitty flags ask for releases
    frameDue = Clock::now();
    damage = fullDamage(start.rows, start.cols);
    redrawAll(shown);
    shown.features = start.features;
    model.setLooks(term.looks);
    model.allowClipboardWrites(start.clipboardWrites);
    for (const std::string& text : start.opening) model.write(text);
}

SessionSource::~SessionSource() { leave(shown, term.pending); }

struct SessionSource::Watch {
    pollfd fds[5];
    nfds_t count = 0;
    int outAt = -1, ptyAt = -1, startsAt = -1;
};

bool SessionSource::advance() {
    const int depth = platform::machine().waitDepth;
    bool pcRan = true;  // the PC has run: it may have drawn or sounded
    for (;;) {
        Clock::time_point now = Clock::now();
        showOutput(depth, pcRan, now);
        pcRan = false;
        if (depth == 0 && childEnded && ptyEnded) return false;
        switch (depth > 0 ? handOverInWindow() : handOverAtTopLevel(now)) {
            case Handover::PcToRun: return true;
            case Handover::PcRan: pcRan = true; continue;
            case Handover::Nothing: break;
        }
        waitForWork(depth, now);
    }
}

// A frame waits while the terminal has much of the last one still to take,
// so that a slow terminal is shown the program's screen as it is now rather
// than every screen it went through. The program's answer to a key (an
// echo, a line redrawn) is shown as it comes, not at the next frame's time.
void SessionSource::showOutput(int depth, bool pcRan, Clock::time_point now) {
    bool pcDrew = false;
    if (pcRan) {
        noteBells(bells, platform::takeSpeakerEvents().size());
        pcDrew = pcScreenChanged(mirror);
        if (pcDrew) notePcDrawing(mirror);
        frameWanted = frameWanted || pcDrew;
    }
    if (depth == 0) {
        if (resizeHeld) applyResize();
        model.takeDamage(damage);
        // The PC's drawing shown goes where the program drew over it.
        if (!mirror.placed || (mirror.pcDrawn && damage.any())) syncMirror();
    }
    noteBells(bells, size_t(model.takeBells()));
    // Inside a window only the window's frames are drawn: no limit.
    bool terminalTakes = depth > 0 || term.pending.size() < PENDING_FRAME_LIMIT;
    if (takeBell(bells, now, terminalTakes)) term.pending += '\a';
    if (terminalTakes)
        if (std::optional<ClipboardWrite> copied = model.takeClipboardWrite()) clipboardWrite(*copied, term.pending);
    bool answer = now - typedAt < FRAME && readSinceFrame <= ANSWER_BYTES;
    if (frameWanted && terminalTakes && (pcDrew || answer || now >= frameDue)) {
        render(depth);
        frameDue = now + (readSinceFrame > FLOOD_BYTES ? FLOOD_FRAME : FRAME);
        readSinceFrame = 0;
    }
    flushSome(term);
}

// Ticks come before keys: the hot key's pop-up starts on a tick, queued for
// it at once, and the keys held back until then are the window's. The
// ticks owed are given first, whatever the PC is about to do.
SessionSource::Handover SessionSource::handOverAtTopLevel(Clock::time_point now) {
    escapesForResize = 0;
    int queued = platform::catchUpTicks(ticks, now, startup::tickAwaited());
    if (queued == 0 && keysHeldForTick && !echoAwaited(now) && platform::tickNow(ticks, now)) queued = 1;
    if (queued) {
        syncMirror();
        keysHeldForTick = false;
        return Handover::PcToRun;
    }
    if (!keysHeldForTick && !input.empty()) {
        syncMirror();
        bool pcRan = deliverInput();
        writePty();
        typedAt = now;
        return pcRan ? Handover::PcRan : Handover::Nothing;
    }
    if (starts && starts->pendingStarts()) {
        syncMirror();
        runStarts();
        return Handover::PcRan;
    }
    return Handover::Nothing;
}

// Events that queue nothing for the PC (a key it has no code for, focus or
// a paste for the program) are taken all the same: the window's wait is
// left only for an interrupt it can take.
SessionSource::Handover SessionSource::handOverInWindow() {
    if (escapesForResize > 0) {
        escapesForResize--;
        KeyEvent esc{Key::Esc, 0, KeyAction::Press, {}};
        deliverScanCodes(scanCodesFor(keyboard, esc));
        if (keyboard.releasesReported) {
            esc.action = KeyAction::Release;
            deliverScanCodes(scanCodesFor(keyboard, esc));
        }
        return Handover::PcToRun;
    }
    while (!input.empty()) {
        InputEvent event = std::move(input.front());
        input.pop_front();
        size_t queued = platform::machine().pendingIrqs.size();
        deliverInWindow(event);
        if (platform::machine().pendingIrqs.size() > queued) return Handover::PcToRun;
    }
    return Handover::Nothing;
}

// Blocks until something this depth can use is ready or its next deadline
// (a tick, a frame, an Esc's wait) has come.
void SessionSource::waitForWork(int depth, Clock::time_point now) {
    Watch watch;
    watch.fds[watch.count++] = {signals.readEnd(), POLLIN, 0};
    watch.fds[watch.count++] = {term.in, POLLIN, 0};
    // A start waits in the socket's backlog while a window is up.
    if (depth == 0 && starts) {
        watch.startsAt = int(watch.count);
        watch.fds[watch.count++] = {starts->pollFd(), POLLIN, 0};
    }
    if (!term.pending.empty()) {
        watch.outAt = int(watch.count);
        watch.fds[watch.count++] = {term.out.get(), POLLOUT, 0};
    }
    if (depth == 0 && !ptyEnded) {
        watch.ptyAt = int(watch.count);
        watch.fds[watch.count++] = {child.master.get(), short(POLLIN | (toPty.empty() ? 0 : POLLOUT)), 0};
    }
    Clock::time_point deadline = Clock::time_point::max();
    if (depth == 0 && startup::tickAwaited()) deadline = platform::nextTickDue(ticks);
    if (depth == 0 && keysHeldForTick && echoAwaited(now))
        deadline = std::min(deadline, echoCame ? lastOutputAt + ECHO_QUIET : echoWaitEnd);
    if (frameWanted && term.pending.empty()) deadline = std::min(deadline, frameDue);
    if (auto bell = bellDeadline(bells); bell && term.pending.empty()) deadline = std::min(deadline, *bell);
    if (auto escape = decoderDeadline(decoder)) deadline = std::min(deadline, *escape);
    timespec timeout = timeoutUntil(deadline, now);
    int ready = ppoll(watch.fds, watch.count, deadline == Clock::time_point::max() ? nullptr : &timeout, nullptr);
    if (ready < 0 && errno != EINTR) throw std::runtime_error("poll failed");
    if (ready >= 0) takeReady(watch, depth);
}

// Signals first: one that ends the session ends it before more input is
// taken. Once the program has ended, its pty is read to the end here, since
// the top level ends the session only after that.
void SessionSource::takeReady(const Watch& watch, int depth) {
    const pollfd* fds = watch.fds;
    if (fds[0].revents) readSignals(depth);
    if (fds[1].revents) readTerminal();
    if (auto escape = decoderDeadline(decoder); escape && Clock::now() >= *escape) {
        std::vector<InputEvent> events;
        flushDecoder(decoder, events);
        input.insert(input.end(), events.begin(), events.end());
    }
    if (watch.startsAt >= 0 && fds[watch.startsAt].revents) starts->service();
    if (watch.outAt >= 0 && fds[watch.outAt].revents) flushSome(term);
    // Keys just read go first: a chunk of a flood of output takes longer to
    // parse than they take to deliver, and the pty keeps what it holds.
    bool keysFirst = depth == 0 && !keysHeldForTick && !input.empty();
    if (watch.ptyAt >= 0 && fds[watch.ptyAt].revents) {
        if (fds[watch.ptyAt].revents & POLLOUT) writePty();
        if ((fds[watch.ptyAt].revents & (POLLIN | POLLHUP | POLLERR)) && !keysFirst) readPty();
    }
    if (depth == 0 && childEnded && !ptyEnded) {
        while (!readPty()) {
        }  // what it wrote last, then the end
        ptyEnded = true;
    }
}

// The starts that callers in the hosted program sent, each a new program on
// the PC beside the resident copy, off the mirrored screen. A start that
// leaves a copy resident with other help files has the help chosen again,
// and its output ends with the line that says which help the session shows.
void SessionSource::runStarts() {
    starts->runPendingStarts([this](const StartRequest& request) {
        StartAnswer answer = runSecondStart(request, exePath);
        if (help)
            if (std::optional<std::string> notice = followResidentHelp(*help, child.master.get()))
                answer.output += *notice + (request.stdoutIsTerminal ? "\r\n" : "\n");
        return answer;
    });
}

void SessionSource::syncMirror() {
    model.takeDamage(damage);
    mirrorModel(mirror, model, damage);
    clearDamage(damage, model.rows());
}

void SessionSource::writePty() {
    if (toPty.empty() || ptyEnded) return;
    ssize_t n = write(child.master.get(), toPty.data(), toPty.size());
    if (n <= 0) return;
    toPty.erase(0, size_t(n));
    writtenAt = Clock::now();
}

// A terminal that is gone (the end of its input, or an error) ends the
// session as a hang-up would.
void SessionSource::readTerminal() {
    char bytes[TERMINAL_CHUNK];
    ssize_t n = read(term.in, bytes, sizeof bytes);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) throw SessionSignalled{SIGHUP};
    if (n < 0) return;
    std::vector<InputEvent> events;
    decodeInput(decoder, std::string_view(bytes, size_t(n)), Clock::now(), events);
    input.insert(input.end(), events.begin(), events.end());
}

// The model's answers to the program's queries go back after the output
// that asked for them.
bool SessionSource::readPty() {
    static char bytes[PTY_CHUNK];
    // A pty gives a few KiB a read; up to a chunk is taken before the keys
    // and the clock are looked at again.
    for (size_t taken = 0; taken < PTY_CHUNK;) {
        ssize_t n = read(child.master.get(), bytes, sizeof bytes - taken);
        if (n > 0) {
            model.write(std::string_view(bytes, size_t(n)));
            lastOutputAt = Clock::now();
            echoCame = true;
            taken += size_t(n);
            readSinceFrame += size_t(n);
            frameWanted = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) ptyEnded = true;  // EIO: every process has let go of the pty
        queueAnswers(toPty, model.takeReplies());
        return true;
    }
    queueAnswers(toPty, model.takeReplies());
    return false;
}

// A new size is only noted here and applied at the top level, since under
// a window the program's screen must stand still.
void SessionSource::readSignals(int depth) {
    unsigned char caught[64];
    ssize_t n = read(signals.readEnd(), caught, sizeof caught);
    for (ssize_t i = 0; i < n; i++) {
        int sig = caught[i];
        if (endsSession(sig)) throw SessionSignalled{sig};
        if (sig == SIGCHLD && !childEnded) {
            int status = 0;
            if (waitpid(child.pid, &status, WNOHANG) == child.pid) {
                childEnded = true;
                childStatus = status;
            }
        }
        if (sig == SIGWINCH) {
            int rows = termRows, cols = termCols;
            terminalSize(term, rows, cols);
            if (rows == termRows && cols == termCols) continue;
            termRows = rows;
            termCols = cols;
            resizeHeld = true;
            redrawAll(shown);
            frameWanted = true;
            // The window is shown whole on the new size; one that it cannot
            // hold is closed as Esc would close it.
            bool roomForWindow =
                std::min(rows, model.rows()) >= mirror.place.rows && std::min(cols, model.cols()) >= mirror.place.cols;
            if (depth > 0 && !roomForWindow) escapesForResize = ESCAPES_FOR_RESIZE;
            if (depth > 0) render(depth);
        }
    }
}

// The program's whole screen is mirrored again afterwards, placed anew in
// the PC's 80x25.
void SessionSource::applyResize() {
    resizeHeld = false;
    if (termRows == model.rows() && termCols == model.cols()) return;
    model.resize(termRows, termCols);
    resizePty(child.master.get(), termRows, termCols);
    damage = fullDamage(termRows, termCols);
    mirror.placed = false;
}

// Inside a window the cursor shown is the BIOS cursor, the window's. A
// terminal without the kitty protocol is asked to tell chords apart while
// the program asks for that.
void SessionSource::render(int depth) {
    Frame frame = composeFrame(mirror, model, termRows, termCols, depth > 0);
    frame.modes.modifyOtherKeys = !decoder.kitty && (model.modes().kittyFlags & (KITTY_DISAMBIGUATE | KITTY_ALL_KEYS));
    std::string out;
    host::render(frame, shown, out);
    term.pending += out;
    frameWanted = false;
}

bool SessionSource::echoAwaited(Clock::time_point now) const {
    if (now >= echoWaitEnd) return false;
    return !echoCame || now < lastOutputAt + ECHO_QUIET;
}

// Up to the hot key, which holds back the keys after it for the window.
// Typed text that cannot hold the hot key goes to the program as it is:
// its keys leave nothing on the PC (the shifts they press they let go, and
// their keystrokes are taken out again), so the PC need not see them.
bool SessionSource::deliverInput() {
    HostedModes modes = hostedModes(model);
    bool pcRan = false;
    while (!keysHeldForTick && !input.empty()) {
        InputEvent event = std::move(input.front());
        input.pop_front();
        if (mayBeHotKey(event)) {
            deliverAtTopLevel(event);
            pcRan = true;
        } else {
            toPty += encodeKey(event.key, modes);
        }
    }
    return pcRan;
}

bool SessionSource::mayBeHotKey(const InputEvent& event) const {
    if (event.kind != InputKind::Key) return true;
    if (hotKey.scanCode == 0 || keyboard.releasesReported || !typesText(event.key)) return true;
    return scanCodeOf(event.key.key) == hotKey.scanCode;
}

// A terminal slow to answer the start's query speaks the protocol all the
// same: its keys are read as such from here on.
void SessionSource::takeLateKitty() {
    if (decoder.kitty) return;
    pushKitty(term, KITTY_SESSION_FLAGS);
    decoder.kitty = true;
    keyboard.releasesReported = true;
}

// Only the key's own make code is settled, so that the hot key a hook has
// taken never reaches the program while the shifts around it are plain
// scan codes.
void SessionSource::deliverAtTopLevel(const InputEvent& event) {
    HostedModes modes = hostedModes(model);
    switch (event.kind) {
        case InputKind::Key: {
            std::vector<uint8_t> codes = scanCodesFor(keyboard, event.key);
            uint8_t own = scanCodeOf(event.key.key);
            bool press = event.key.action != KeyAction::Release;
            platform::KeystrokeFate fate = platform::KeystrokeFate::NoneMade;
            bool settled = false;
            for (uint8_t code : codes) {
                if (press && !settled && own != 0 && code == own) {
                    fate = platform::pressKeySettled(code);
                    settled = true;
                } else {
                    deliverCode(code);
                }
            }
            bool taken = fate == platform::KeystrokeFate::TakenByHook;
            if (taken) {
                keysHeldForTick = true;
                Clock::time_point now = Clock::now();
                bool unanswered = !toPty.empty() || (writtenAt > lastOutputAt && now - writtenAt < ECHO_RECENT);
                echoWaitEnd = unanswered ? now + ECHO_WAIT : Clock::time_point{};
                echoCame = false;
            } else if (press || keysDownForProgram[size_t(event.key.key)]) {
                toPty += encodeKey(event.key, modes);
            }
            keysDownForProgram[size_t(event.key.key)] = press && !taken;
            break;
        }
        case InputKind::Paste: toPty += encodePaste(event.bytes, modes); break;
        case InputKind::FocusIn:
        case InputKind::FocusOut:
            if (event.kind == InputKind::FocusOut)
                for (uint8_t code : releaseAllKeys(keyboard)) deliverCode(code);
            toPty += encodeFocus(event.kind == InputKind::FocusIn, modes);
            break;
        case InputKind::Mouse:
        case InputKind::Raw:
        case InputKind::Reply:
        case InputKind::KittyFlags:
        case InputKind::DeviceAttributes: deliverAnywhere(event); break;
    }
}

// What goes the same way at either depth: the mouse and bytes no key
// stands for to the program, the terminal's late answers to the session.
void SessionSource::deliverAnywhere(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Mouse:
        case InputKind::Raw: toPty += event.bytes; break;
        case InputKind::Reply:
            if (takeReply(term, event.bytes)) model.setLooks(term.looks);
            break;
        case InputKind::KittyFlags: takeLateKitty(); break;
        default: break;  // device attributes: the end of a late answer to the start's query
    }
}

// The window takes keys as scan codes only; what is the program's (focus,
// a paste, the mouse) waits in `toPty` for the top level.
void SessionSource::deliverInWindow(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Key: deliverScanCodes(scanCodesFor(keyboard, event.key)); break;
        case InputKind::FocusOut:
            deliverScanCodes(releaseAllKeys(keyboard));
            toPty += encodeFocus(false, hostedModes(model));
            break;
        case InputKind::FocusIn: toPty += encodeFocus(true, hostedModes(model)); break;
        case InputKind::Paste:  // the program's, when the window has closed
            toPty += encodePaste(event.bytes, hostedModes(model));
            break;
        case InputKind::Mouse:
        case InputKind::Raw:
        case InputKind::Reply:
        case InputKind::KittyFlags:
        case InputKind::DeviceAttributes: deliverAnywhere(event); break;
    }
}

bool askForKitty(OuterTerminal& term, KeyDecoder& decoder, std::vector<InputEvent>& early,
                 std::chrono::milliseconds wait) {
    term.pending += KITTY_QUERY;
    while (!flushSome(term)) {
        pollfd out{term.out.get(), POLLOUT, 0};
        poll(&out, 1, int(wait.count()));
    }
    bool kitty = false;
    Clock::time_point end = Clock::now() + wait;
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= end) return kitty;
        pollfd in{term.in, POLLIN, 0};
        timespec timeout = timeoutUntil(end, now);
        if (ppoll(&in, 1, &timeout, nullptr) <= 0) continue;
        char bytes[TERMINAL_CHUNK];
        ssize_t n = read(term.in, bytes, sizeof bytes);
        if (n <= 0) return kitty;
        std::vector<InputEvent> events;
        decodeInput(decoder, std::string_view(bytes, size_t(n)), Clock::now(), events);
        for (InputEvent& event : events) {
            if (event.kind == InputKind::KittyFlags) {
                kitty = true;
            } else if (event.kind == InputKind::DeviceAttributes) {
                return kitty;
            } else if (event.kind == InputKind::Reply) {
                takeReply(term, event.bytes);
            } else {
                early.push_back(std::move(event));
            }
        }
    }
}

}  // namespace host
