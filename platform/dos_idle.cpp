#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/machine.h"

namespace platform {

namespace {
constexpr uint8_t CRITICAL_FAIL = 3;

// Without a handler of its own a program's critical errors fail the call.
void defaultCriticalError(Regs& regs) { regs.setAl(CRITICAL_FAIL); }

void defaultIdle(Regs&) {}

// Puts back the machine's event source however the run ends.
struct SourceScope {
    Machine& m;
    EventSource* previous;
    ~SourceScope() { m.events = previous; }
};
}  // namespace

void installIdle() {
    writeVector(0x24, registerHandler({DOS_INT24_ENTRY, DOS_CODE_SEGMENT}, "DOS INT 24h", defaultCriticalError,
                                      DOS_DATA_SEGMENT));
    writeVector(0x28,
                registerHandler({DOS_INT28_ENTRY, DOS_CODE_SEGMENT}, "DOS INT 28h", defaultIdle, DOS_DATA_SEGMENT));
}

void dosIdleCall() {
    bool raised = inDosCount() == 0;
    if (raised) adjustInDos(+1);
    struct Lower {
        bool raised;
        ~Lower() {
            if (raised) adjustInDos(-1);
        }
    } lower{raised};
    Regs regs;
    raiseInterrupt(0x28, regs);
}

void holdInDos(bool held) {
    DosState& state = dos();
    if (state.inDosHeld == held) return;
    state.inDosHeld = held;
    adjustInDos(held ? +1 : -1);
}

void setPromptWaiting(bool waiting) {
    DosState& state = dos();
    if (state.promptWaiting == waiting) return;
    state.promptWaiting = waiting;
    adjustInDos(waiting ? +1 : -1);
}

bool promptWaiting() { return dos().promptWaiting; }

void runTopLevel(EventSource& source) {
    Machine& m = machine();
    SourceScope scope{m, m.events};
    m.events = &source;
    try {
        while (source.advance()) {
            deliverIrqs();
            if (promptWaiting()) dosIdleCall();
        }
    } catch (const EventsExhausted&) {
        // A wait inside a handler found nothing more to come: the run ends there.
    }
}

}  // namespace platform
