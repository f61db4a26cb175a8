// The keyboard BIOS: INT 09h turns scan codes from port 60h into shift
// flags and keystrokes in the data area's buffer; INT 16h hands them out.
#include "platform/addresses.h"
#include "platform/bios_handlers.h"
#include "platform/bios_state.h"
#include "platform/controls.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/scan_codes.h"

namespace platform {

namespace {
constexpr uint8_t PREFIX_PAUSE = 0xE1;

// Held-key bits of the second flags byte.
constexpr uint8_t HELD_SCROLL_LOCK = 0x10;
constexpr uint8_t HELD_NUM_LOCK = 0x20;
constexpr uint8_t HELD_CAPS_LOCK = 0x40;
constexpr uint8_t HELD_INSERT = 0x80;

uint16_t nextSlot(uint16_t slot) {
    slot = uint16_t(slot + 2);
    return slot >= BDA_KEYBOARD_BUFFER_END ? BDA_KEYBOARD_BUFFER : slot;
}

uint16_t head() { return peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD); }
uint16_t tail() { return peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL); }
bool bufferEmpty() { return head() == tail(); }

// A keystroke into a full buffer is lost, as on a PC.
void pushKeystroke(uint16_t keystroke) {
    uint16_t next = nextSlot(tail());
    if (next == head()) return;
    pokeWord(BDA_SEGMENT, tail(), keystroke);
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL, next);
    machine().bios->keystrokesStored++;
}

uint16_t takeKeystroke() {
    uint16_t keystroke = peekWord(BDA_SEGMENT, head());
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD, nextSlot(head()));
    machine().bios->keystrokesTaken++;
    return keystroke;
}

uint8_t heldBitFor(uint8_t scan) {
    switch (scan) {
        case SCAN_RIGHT_SHIFT: return KBD_RIGHT_SHIFT;
        case SCAN_LEFT_SHIFT: return KBD_LEFT_SHIFT;
        case SCAN_CTRL: return KBD_CTRL;
        case SCAN_ALT: return KBD_ALT;
        default: return 0;
    }
}

struct Toggle {
    uint8_t scan, state, held;
};
constexpr Toggle TOGGLES[] = {
    {SCAN_CAPS_LOCK, KBD_CAPS_LOCK, HELD_CAPS_LOCK},
    {SCAN_NUM_LOCK, KBD_NUM_LOCK, HELD_NUM_LOCK},
    {SCAN_SCROLL_LOCK, KBD_SCROLL_LOCK, HELD_SCROLL_LOCK},
};

// A toggle changes state once per press, however long the key repeats.
void toggle(uint8_t& flags, uint8_t& flags2, uint8_t state, uint8_t held, bool isBreak) {
    if (isBreak) {
        flags2 &= uint8_t(~held);
    } else if (!(flags2 & held)) {
        flags2 |= held;
        flags ^= state;
    }
}

void handleScanCode(uint8_t code) {
    uint8_t flags3 = peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS3);
    bool afterE0 = flags3 & KBD3_LAST_E0;
    flags3 = code == SCAN_PREFIX_GREY ? uint8_t(flags3 | KBD3_LAST_E0) : uint8_t(flags3 & ~KBD3_LAST_E0);
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS3, flags3);
    if (code == SCAN_PREFIX_GREY || code == PREFIX_PAUSE) return;
    bool isBreak = code & SCAN_BREAK_BIT;
    uint8_t scan = code & uint8_t(~SCAN_BREAK_BIT);
    // The Shift codes a keyboard sends after E0 around a grey key undo Shift
    // or Num Lock for a BIOS blind to the prefix; this one reads the prefix.
    if (afterE0 && (scan == SCAN_LEFT_SHIFT || scan == SCAN_RIGHT_SHIFT)) return;
    uint8_t flags = peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS);
    uint8_t flags2 = peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS2);

    if (uint8_t held = heldBitFor(scan)) {
        flags = isBreak ? uint8_t(flags & ~held) : uint8_t(flags | held);
    } else {
        bool handled = false;
        for (const Toggle& t : TOGGLES) {
            if (t.scan == scan) {
                toggle(flags, flags2, t.state, t.held, isBreak);
                handled = true;
            }
        }
        if (!handled && scan == SCAN_INSERT && isBreak) flags2 &= uint8_t(~HELD_INSERT);
        if (!handled && !isBreak) {
            uint16_t keystroke = keystrokeFor(scan, flags, afterE0);
            bool insert =
                keystroke == uint16_t(SCAN_INSERT << 8) || keystroke == uint16_t(SCAN_INSERT << 8 | CHAR_GREY_KEY);
            if (insert) toggle(flags, flags2, KBD_INSERT, HELD_INSERT, false);
            if (keystroke) pushKeystroke(keystroke);
        }
    }
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS, flags);
    pokeByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS2, flags2);
}

// Functions 00h and 01h give a grey key's keystroke as the keypad key's
// (AL 0), as programs written for the older keyboard expect; 10h and 11h give
// it as stored. The keystrokes only an enhanced keyboard makes (Alt with a
// grey key) pass through 00h and 01h too, rather than being thrown away, so
// that the program's keys, which read them there, can have them.
uint16_t forOlderFunctions(uint16_t keystroke) {
    if (scanCodeOf(keystroke) != 0 && uint8_t(keystroke) == CHAR_GREY_KEY) return uint16_t(keystroke & 0xFF00);
    return keystroke;
}

// The extended shift flags of function 12h: both Ctrl and Alt are reported
// as the left keys, the only ones this keyboard has.
uint8_t extendedShiftFlags() {
    uint8_t flags = peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS);
    uint8_t flags2 = peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS2);
    uint8_t extended = flags2 & (HELD_SCROLL_LOCK | HELD_NUM_LOCK | HELD_CAPS_LOCK);
    if (flags & KBD_CTRL) extended |= 0x01;
    if (flags & KBD_ALT) extended |= 0x02;
    return extended;
}
}  // namespace

void keyboardInterrupt(Regs&) {
    handleScanCode(portIn(PORT_KEYBOARD_DATA));
    portOut(PORT_PIC_COMMAND, PIC_EOI);
}

void keyboardService(Regs& regs) {
    enableInterrupts();
    const uint8_t function = regs.ah();
    switch (function) {
        case 0x00:  // read keystroke
        case 0x10:  // read enhanced keystroke
            while (bufferEmpty()) waitForEvent();
            regs.ax = takeKeystroke();
            if (function == 0x00) regs.ax = forOlderFunctions(regs.ax);
            break;
        case 0x01:  // keystroke waiting?
        case 0x11:  // enhanced keystroke waiting?
            // Polling an empty buffer is waiting for a key, so time passes;
            // not inside a keyboard interrupt, whose handler only peeks.
            if (bufferEmpty() && machine().irqRunning[int(IrqLine::Keyboard)] == 0) waitForEvent();
            regs.setZero(bufferEmpty());
            if (!bufferEmpty()) regs.ax = peekWord(BDA_SEGMENT, head());
            if (!bufferEmpty() && function == 0x01) regs.ax = forOlderFunctions(regs.ax);
            break;
        case 0x02:  // shift flags
            regs.setAl(peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS));
            break;
        case 0x12:  // extended shift flags
            regs.setAl(peekByte(BDA_SEGMENT, BDA_KEYBOARD_FLAGS));
            regs.setAh(extendedShiftFlags());
            break;
        default: break;
    }
}

void installKeyboardPort() {
    machine().portReaders[PORT_KEYBOARD_DATA] = [] { return machine().keyboardLatch; };
}

void pressKey(uint8_t scanCode) { queueIrq({IrqLine::Keyboard, uint8_t(scanCode & ~SCAN_BREAK_BIT)}); }
void releaseKey(uint8_t scanCode) { queueIrq({IrqLine::Keyboard, uint8_t(scanCode | SCAN_BREAK_BIT)}); }
void sendKeyboardByte(uint8_t code) { queueIrq({IrqLine::Keyboard, code}); }

KeystrokeFate pressKeySettled(uint8_t scanCode) {
    const BiosState& bios = *machine().bios;
    uint32_t stored = bios.keystrokesStored, taken = bios.keystrokesTaken;
    pressKey(scanCode);
    deliverIrqs();
    if (bios.keystrokesStored == stored) return KeystrokeFate::NoneMade;
    if (bufferEmpty() && bios.keystrokesTaken > taken) return KeystrokeFate::TakenByHook;
    while (!bufferEmpty()) takeKeystroke();
    return KeystrokeFate::LeftInBuffer;
}

}  // namespace platform
