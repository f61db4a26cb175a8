// The emulated PC: its memory, the native handlers registered at far
// addresses, the interrupt flag with the hardware interrupts it holds back,
// the ports, and the event source that drives it. One machine is current at
// a time; the program and the services reach it through `machine()`.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registers.h"

namespace platform {

struct BiosState;
struct DosState;

using Handler = std::function<void(Regs&)>;
using PortReader = std::function<uint8_t()>;
using PortWriter = std::function<void(uint8_t)>;

struct HandlerEntry {
    std::string name;
    Handler run;
    uint16_t dataSegment = 0;  // the data segment the handler's code works with
};

// Hardware interrupt lines of the PIC that the PC uses here.
enum class IrqLine : uint8_t { Timer = 0, Keyboard = 1 };

struct PendingIrq {
    IrqLine line;
    uint8_t scanCode = 0;  // keyboard: the byte port 60h gives
};

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
    bool operator==(const PortAccess&) const = default;
};

// One sound of the speaker: a tone at a frequency, or a click (frequency 0),
// with its length in busy-loop turns of emulated time.
struct SpeakerEvent {
    uint32_t frequencyHz = 0;
    uint64_t loopTurns = 0;
    bool operator==(const SpeakerEvent&) const = default;
};

// What drives the machine. `advance` makes the next thing happen (a key, a
// tick, a change of a drive...) and returns false when there is nothing
// more to come. It is called only at the machine's delivery points.
struct EventSource {
    virtual ~EventSource() = default;
    virtual bool advance() = 0;
};

// Thrown when the machine must wait for an event and its source has none
// left: the run ends wherever the PC is.
struct EventsExhausted {};

struct Machine {
    std::vector<uint8_t> memory;
    std::map<uint32_t, HandlerEntry> handlers;  // by linear address
    std::map<uint16_t, PortReader> portReaders;
    std::map<uint16_t, PortWriter> portWriters;
    std::vector<PortAccess> portLog;  // kept only while `logPorts` is set
    bool logPorts = false;            // a test that looks at port accesses sets it
    std::vector<SpeakerEvent> speakerEvents;

    bool interruptsEnabled = true;
    std::deque<PendingIrq> pendingIrqs;
    bool irqInService[8] = {};  // until the handler ends the interrupt
    int irqRunning[8] = {};     // handlers of the line now running
    uint8_t keyboardLatch = 0;  // the byte at port 60h

    uint64_t loopTurns = 0;  // emulated time spent in busy loops
    uint64_t ticksElapsed = 0;

    uint16_t activeDs = 0;  // the data segment of the code now running
    uint16_t activeCs = 0;  // its code segment

    EventSource* events = nullptr;
    // Waits inside the PC now asking the source for an event: 0 when the
    // source is advanced from the top level, where no handler is running.
    int waitDepth = 0;

    std::unique_ptr<BiosState> bios;
    std::unique_ptr<DosState> dos;

    Machine();
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
};

// The current machine; there is exactly one while a test or a run is going.
Machine& machine();
// Makes `m` current for the lifetime of the guard.
struct CurrentMachine {
    explicit CurrentMachine(Machine& m);
    ~CurrentMachine();
    CurrentMachine(const CurrentMachine&) = delete;
    CurrentMachine& operator=(const CurrentMachine&) = delete;
    Machine* previous;
};

// Handlers. Registering at an address already taken replaces it.
FarPtr registerHandler(FarPtr at, std::string name, Handler run, uint16_t dataSegment = 0);
void unregisterHandlers(uint16_t fromSegment, uint16_t paragraphs);
const HandlerEntry* handlerAt(FarPtr at);

// Vectors, read and written straight in the table at segment 0.
FarPtr readVector(uint8_t number);
void writeVector(uint8_t number, FarPtr target);

// Raises INT n through the vector table, as the INT instruction does:
// the interrupt flag is cleared for the handler and the caller's is back
// afterwards; the handler's carry and zero flags reach the caller.
void raiseInterrupt(uint8_t number, Regs& regs);
// Calls the code at `target` as an interrupt handler (flags pushed first),
// the way a hook passes control to the handler it replaced.
void callAsInterrupt(FarPtr target, Regs& regs);

// The interrupt flag. Enabling it is a delivery point.
void disableInterrupts();
void enableInterrupts();

// Hardware interrupts are queued and delivered, in order, while the
// interrupt flag is set and the line is not already in service.
void queueIrq(PendingIrq irq);
void deliverIrqs();
// The PIC: end of interrupt for the line in service.
void endOfInterrupt();

// Waits for the next event from the source (a delivery point): delivers
// what is queued, and when nothing was queued asks the source to advance.
// Throws EventsExhausted when the source has nothing left.
void waitForEvent();

// Ports.
uint8_t portIn(uint16_t port);
void portOut(uint16_t port, uint8_t value);

// A counting loop of `turns` iterations: emulated time passes, nothing else.
void busyLoop(uint64_t turns);

}  // namespace platform
