// The program's BIOS calls: registers loaded, the interrupt raised through
// its vector, the answer taken from the registers.
#include "platform/bios.h"
#include "platform/machine.h"

namespace platform {

namespace {
// Sets AH only and raises nothing: the caller adds its other registers and then raises INT 10h
// itself.
Regs video(uint8_t function) {
    Regs regs;
    regs.setAh(function);
    return regs;
}

// Both directions take the same registers and differ only in the function number. A corner at row
// 2, column 5 is 0x0205, ready for CX or DX as it is.
void scroll(uint8_t function, uint8_t lines, uint8_t attribute, uint16_t topLeft, uint16_t bottomRight) {
    Regs regs = video(function);
    regs.setAl(lines);
    regs.setBh(attribute);
    regs.cx = topLeft;
    regs.dx = bottomRight;
    raiseInterrupt(0x10, regs);
}

// Unlike `video` this raises the interrupt too, since the keyboard functions used here need
// nothing but AH.
Regs keyboard(uint8_t function) {
    Regs regs;
    regs.setAh(function);
    raiseInterrupt(0x16, regs);
    return regs;
}
}  // namespace

void biosSetVideoMode(uint8_t mode) {
    Regs regs = video(0x00);
    regs.setAl(mode);
    raiseInterrupt(0x10, regs);
}

void biosSetCursorShape(uint16_t shape) {
    Regs regs = video(0x01);
    regs.cx = shape;
    raiseInterrupt(0x10, regs);
}

void biosSetCursor(uint8_t row, uint8_t column) {
    Regs regs = video(0x02);
    regs.setBh(0);
    regs.setDh(row);
    regs.setDl(column);
    raiseInterrupt(0x10, regs);
}

CursorState biosReadCursor() {
    Regs regs = video(0x03);
    regs.setBh(0);
    raiseInterrupt(0x10, regs);
    // The answer comes back in the registers: the shape in CX, the row in DH and the column in DL.
    return {regs.cx, regs.dh(), regs.dl()};
}

void biosScrollUp(uint8_t lines, uint8_t attribute, uint16_t topLeft, uint16_t bottomRight) {
    scroll(0x06, lines, attribute, topLeft, bottomRight);
}

void biosScrollDown(uint8_t lines, uint8_t attribute, uint16_t topLeft, uint16_t bottomRight) {
    scroll(0x07, lines, attribute, topLeft, bottomRight);
}

void biosTeletype(uint8_t character) {
    Regs regs = video(0x0E);
    regs.setAl(character);
    regs.setBh(0);
    raiseInterrupt(0x10, regs);
}

uint8_t biosVideoMode() {
    Regs regs = video(0x0F);
    raiseInterrupt(0x10, regs);
    return regs.al();
}

// Doesn't return until there is a keystroke; the BIOS handler waits for events while the buffer is
// empty.
uint16_t biosReadKey() { return keyboard(0x00).ax; }

bool biosKeyWaiting(uint16_t* key) {
    Regs regs = keyboard(0x01);
    // The zero flag set means no key waits, and `*key` is then left untouched. Otherwise the
    // keystroke is only peeked at and stays in the buffer for `biosReadKey`.
    if (regs.zero()) return false;
    if (key) *key = regs.ax;
    return true;
}

uint8_t biosShiftFlags() { return keyboard(0x02).al(); }

}  // namespace platform
