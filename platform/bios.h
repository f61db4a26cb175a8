// The program's way to the video and keyboard BIOS: each call loads the
// registers and raises INT 10h or INT 16h through the vector table.
#pragma once
#include <cstdint>

namespace platform {

// Video BIOS, INT 10h.
void biosSetVideoMode(uint8_t mode);              // 00h
void biosSetCursorShape(uint16_t shape);          // 01h, CX: start line high, end line low
void biosSetCursor(uint8_t row, uint8_t column);  // 02h, page 0
struct CursorState {
    uint16_t shape;
    uint8_t row;
    uint8_t column;
};
CursorState biosReadCursor();  // 03h, page 0
// 06h / 07h: corners as ScreenPos values (row high byte, column low byte);
// `lines` 0 blanks the whole window with `attribute`.
void biosScrollUp(uint8_t lines, uint8_t attribute, uint16_t topLeft, uint16_t bottomRight);
void biosScrollDown(uint8_t lines, uint8_t attribute, uint16_t topLeft, uint16_t bottomRight);
void biosTeletype(uint8_t character);  // 0Eh, page 0
uint8_t biosVideoMode();               // 0Fh, AL

// Keyboard BIOS, INT 16h.
uint16_t biosReadKey();                        // 00h: AH scan code, AL character
bool biosKeyWaiting(uint16_t* key = nullptr);  // 01h: false when none waits
uint8_t biosShiftFlags();                      // 02h: AL

}  // namespace platform
