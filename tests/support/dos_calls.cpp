/*
 * Wraps INT 21h so that a test sets registers, raises the interrupt and reads the registers it
 * leaves, and runs a test body as a registered program.
 */
#include "tests/support/dos_calls.h"

#include "platform/memory.h"

using namespace platform;

Regs int21(uint8_t function, const std::function<void(Regs&)>& set) {
    Regs regs;
    regs.setAh(function);
    // Runs after AH is set, so the callback could also replace the function number.
    if (set) set(regs);
    raiseInterrupt(0x21, regs);
    return regs;
}

int dosErrorOf(const Regs& regs) { return regs.carry() ? regs.ax : -1; }

Regs int21Path(uint8_t function, const std::string& path, uint8_t al, uint16_t cx) {
    // The extra byte is the NUL that ends a DOS path.
    copyToMemory(0x9000, 0, path.c_str(), uint32_t(path.size() + 1));
    return int21(function, [&](Regs& r) {
        r.setAl(al);
        r.cx = cx;
        r.ds = 0x9000;
        r.dx = 0;
    });
}

RunResult runAsProgram(const std::function<void()>& body, uint16_t heapParagraphs, const std::vector<std::string>& args,
                       const std::string& exePath) {
    ProgramImage image;
    image.name = "probe";
    image.entry = body;
    image.heapParagraphs = heapParagraphs;
    registerProgram(image);
    return runProgram("probe", args, exePath);
}
