/*
 * Serves DOS console input and output through the keyboard and video interrupts, where hooks can
 * see them. Output, including the echo of typed keys, passes through one function that feeds the
 * run log, an optional sink and the screen. Input is held as a line in the shared DOS state, and
 * keys are awaited only when that is empty.
 */
#include <algorithm>
#include <string>

#include "platform/dos_kernel.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
constexpr size_t TYPED_LINE_MAX = 126;

void teletype(char c) {
    Regs regs;
    regs.ax = uint16_t(0x0E00 | uint8_t(c));
    regs.bx = 0x0007;
    raiseInterrupt(0x10, regs);
}

// Waits for a keystroke as DOS does, raising INT 28h while none is there.
uint16_t waitForKey() {
    for (;;) {
        Regs poll;
        poll.ax = 0x0100;
        // Set beforehand, so a poll that no handler answers counts as no key.
        poll.setZero(true);
        raiseInterrupt(0x16, poll);
        if (!poll.zero()) break;
        Regs idle;
        raiseInterrupt(0x28, idle);
    }
    Regs read;
    raiseInterrupt(0x16, read);
    return read.ax;
}

// A line typed at the keyboard, echoed, with backspace acted on; the
// carriage return ends it and comes back as "\r\n".
std::string readLine() {
    std::string line;
    for (;;) {
        char c = char(waitForKey() & 0xFF);
        if (c == '\r') {
            consoleWrite("\r\n");
            return line + "\r\n";
        }
        if (c == '\b') {
            if (!line.empty()) {
                line.pop_back();
                consoleWrite("\b \b");
            }
            continue;
        }
        // With the final "\r\n", a full line comes to 128 bytes.
        if (c == 0 || line.size() >= TYPED_LINE_MAX) continue;  // extended keys are no characters
        line += c;
        consoleWrite(std::string_view(&c, 1));
    }
}
}  // namespace

void consoleWrite(std::string_view text) {
    DosState& state = dos();
    if (state.runDepth > 0) state.consoleLog += text;
    if (state.consoleSink) state.consoleSink(text);
    if (!state.consoleOnScreen) return;
    for (char c : text) teletype(c);
}

uint16_t consoleRead(FarPtr buffer, uint16_t count) {
    DosState& state = dos();
    if (count == 0) return 0;
    // What a read leaves over serves the next one: taking 5 bytes of "hello\r\n" keeps "\r\n"
    // waiting.
    if (state.consoleInput.empty()) state.consoleInput = readLine();
    uint16_t taken = uint16_t(std::min<size_t>(count, state.consoleInput.size()));
    copyToMemory(buffer.segment, buffer.offset, state.consoleInput.data(), taken);
    state.consoleInput.erase(0, taken);
    return taken;
}

void serveCharacterOutput(Regs& regs) {
    char c = char(regs.dl());
    consoleWrite(std::string_view(&c, 1));
    regs.setAl(regs.dl());
}

void serveStringOutput(Regs& regs) {
    std::string text;
    // The offset wraps within the segment, and the limit ends a string without a '$' after 65536
    // bytes.
    for (uint32_t i = 0; i < 0x10000; i++) {
        char c = char(peekByte(regs.ds, uint16_t(regs.dx + i)));
        if (c == '$') break;
        text += c;
    }
    consoleWrite(text);
    regs.setAl('$');
}

}  // namespace platform
