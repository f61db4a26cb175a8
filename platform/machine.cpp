/*
 * Dispatches the emulated PC's interrupts to native handlers looked up by address. A software
 * interrupt enters at raiseInterrupt, which reads the vector and passes control to
 * callAsInterrupt; a hardware interrupt waits in a queue until deliverIrqs sends it down the same
 * path. State is kept in the Machine that `current` points at, so a CurrentMachine guard must be
 * alive before handlers, vectors or ports are used. Scope objects undo the per-handler state,
 * which keeps it right when a handler leaves by an exception.
 */
#include "platform/machine.h"

#include <cstdio>
#include <utility>

#include "platform/addresses.h"
#include "platform/bios_state.h"
#include "platform/dos_state.h"
#include "platform/fault.h"
#include "platform/memory.h"

namespace platform {

namespace {
Machine* current = nullptr;

std::string farText(FarPtr p) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

// Puts back the interrupted code's data segment, code segment and
// interrupt flag however the handler left (a return, an exit, a fault).
struct HandlerScope {
    Machine& m;
    uint16_t ds, cs;
    bool interrupts;
    ~HandlerScope() {
        m.activeDs = ds;
        m.activeCs = cs;
        m.interruptsEnabled = interrupts;
    }
};
// A line is held while its handler has not ended the interrupt. Beyond
// that, a keyboard handler takes no emulated time (it never waits), so
// nothing comes in while it runs, even when it ended the interrupt early and
// enabled interrupts: what is queued behind it arrives after it.
bool irqDeliverable(const Machine& m, IrqLine line) {
    if (m.irqInService[int(line)]) return false;
    return m.irqRunning[int(IrqLine::Keyboard)] == 0;
}
}  // namespace

Machine::Machine() : memory(MEMORY_SIZE, 0), bios(std::make_unique<BiosState>()), dos(std::make_unique<DosState>()) {}
// Defined here because the unique_ptr members need BiosState and DosState complete to delete them,
// and the header only declares them.
Machine::~Machine() = default;

Machine& machine() {
    if (!current) emulatorFault("no machine is current");
    return *current;
}

// Guards nest: each one remembers the machine it displaced, so they must end in the reverse order
// of their creation.
CurrentMachine::CurrentMachine(Machine& m) : previous(current) { current = &m; }
CurrentMachine::~CurrentMachine() { current = previous; }

FarPtr registerHandler(FarPtr at, std::string name, Handler run, uint16_t dataSegment) {
    // The key is the linear address, so different segment:offset pairs that name the same byte
    // share one entry.
    machine().handlers[at.linear()] = HandlerEntry{std::move(name), std::move(run), dataSegment};
    return at;
}

void unregisterHandlers(uint16_t fromSegment, uint16_t paragraphs) {
    auto& handlers = machine().handlers;
    uint32_t first = uint32_t(fromSegment) << 4;
    uint32_t end = first + (uint32_t(paragraphs) << 4);
    // The range is half-open: segment 1000h with 10h paragraphs removes handlers from 10000h up to
    // 100FFh and keeps one at 10100h.
    handlers.erase(handlers.lower_bound(first), handlers.lower_bound(end));
}

const HandlerEntry* handlerAt(FarPtr at) {
    auto& handlers = machine().handlers;
    auto it = handlers.find(at.linear());
    return it == handlers.end() ? nullptr : &it->second;
}

FarPtr readVector(uint8_t number) { return peekFar(IVT_SEGMENT, uint16_t(number * 4)); }
void writeVector(uint8_t number, FarPtr target) { pokeFar(IVT_SEGMENT, uint16_t(number * 4), target); }

void callAsInterrupt(FarPtr target, Regs& regs) {
    Machine& m = machine();
    const HandlerEntry* entry = handlerAt(target);
    if (!entry) emulatorFault("call to " + farText(target) + " where no handler is registered");
    Handler run = entry->run;  // the handler may replace itself while it runs
    // Captures the interrupt flag before it is cleared below; taken later, it would leave
    // interrupts off after the handler returns.
    HandlerScope scope{m, m.activeDs, m.activeCs, m.interruptsEnabled};
    // Gives the handler the caller's interrupt state in its flags, although the machine's own flag
    // is off while it runs.
    regs.flags = m.interruptsEnabled ? (regs.flags | FLAG_INTERRUPT) : (regs.flags & ~FLAG_INTERRUPT);
    m.interruptsEnabled = false;
    // Read before the handler runs, because replacing or unregistering itself would change or free
    // the entry.
    m.activeDs = entry->dataSegment;
    m.activeCs = target.segment;
    run(regs);
}

void raiseInterrupt(uint8_t number, Regs& regs) {
    FarPtr target = readVector(number);
    // Checked here as well as in callAsInterrupt so that the message can name the interrupt
    // number.
    if (!handlerAt(target)) {
        char what[128];
        std::snprintf(what, sizeof what, "INT %02Xh through a vector that points at %s, where no handler is registered",
                      number, farText(target).c_str());
        emulatorFault(what);
    }
    bool wasEnabled = machine().interruptsEnabled;
    callAsInterrupt(target, regs);
    // The scope in callAsInterrupt has put the flag back by now, so interrupts queued while the
    // handler ran can come in.
    if (wasEnabled) deliverIrqs();
}

void disableInterrupts() { machine().interruptsEnabled = false; }

void enableInterrupts() {
    machine().interruptsEnabled = true;
    deliverIrqs();
}

void queueIrq(PendingIrq irq) { machine().pendingIrqs.push_back(irq); }

void deliverIrqs() {
    Machine& m = machine();
    while (m.interruptsEnabled && !m.pendingIrqs.empty()) {
        PendingIrq irq = m.pendingIrqs.front();
        if (!irqDeliverable(m, irq.line)) return;  // later ones wait behind it, in order
        int line = int(irq.line);
        // Popped before the handler is raised, since raiseInterrupt calls deliverIrqs again and
        // would otherwise find the same interrupt at the front.
        m.pendingIrqs.pop_front();
        m.irqInService[line] = true;
        m.irqRunning[line]++;
        if (irq.line == IrqLine::Keyboard) m.keyboardLatch = irq.scanCode;
        if (irq.line == IrqLine::Timer) m.ticksElapsed++;
        struct Ended {
            Machine& m;
            int line;
            // Frees the line even when the handler never signalled the end of the interrupt. The
            // running count is separate from the in-service mark because an early end of interrupt
            // lets the same line nest.
            ~Ended() {
                m.irqInService[line] = false;
                m.irqRunning[line]--;
            }
        } ended{m, line};
        Regs regs;
        raiseInterrupt(uint8_t(0x08 + line), regs);
    }
}

void endOfInterrupt() {
    Machine& m = machine();
    // Ends just one line, the lowest-numbered in service, so with both held the timer is released
    // before the keyboard.
    for (bool& inService : m.irqInService) {
        if (inService) {
            inService = false;
            return;
        }
    }
}

void waitForEvent() {
    Machine& m = machine();
    // An interrupt that can be delivered now counts as the event, so the source is not advanced.
    // One that is held back does not satisfy the wait.
    if (m.interruptsEnabled && !m.pendingIrqs.empty() && irqDeliverable(m, m.pendingIrqs.front().line)) {
        deliverIrqs();
        return;
    }
    if (!m.events) throw EventsExhausted{};
    m.waitDepth++;
    // Lives to the end of the function, so the depth still counts this wait while the new event's
    // handlers run, and drops on a throw too.
    struct Depth {
        int& depth;
        ~Depth() { depth--; }
    } depth{m.waitDepth};
    if (!m.events->advance()) throw EventsExhausted{};
    deliverIrqs();
}

uint8_t portIn(uint16_t port) {
    Machine& m = machine();
    auto it = m.portReaders.find(port);
    // A port without a reader gives FFh.
    uint8_t value = it == m.portReaders.end() ? 0xFF : it->second();
    if (m.logPorts) m.portLog.push_back({port, value, false});
    return value;
}

void portOut(uint16_t port, uint8_t value) {
    Machine& m = machine();
    if (m.logPorts) m.portLog.push_back({port, value, true});
    // Ends the interrupt before any writer registered for this port is called.
    if (port == PORT_PIC_COMMAND && value == PIC_EOI) endOfInterrupt();
    auto it = m.portWriters.find(port);
    if (it != m.portWriters.end()) it->second(value);
}

void busyLoop(uint64_t turns) { machine().loopTurns += turns; }

}  // namespace platform
