// Every fixed address, segment and port of the emulated PC, named once.
#pragma once
#include <cstdint>

namespace platform {

// Memory: the real-mode address space plus the high memory area.
constexpr uint32_t MEMORY_SIZE = 0x110000;

// Interrupt vector table at 0000:0000, four bytes a vector (offset, segment).
constexpr uint16_t IVT_SEGMENT = 0x0000;
constexpr uint16_t IVT_INT2E_SEGMENT_WORD = 0x00BA;  // segment half of INT 2Eh

// BIOS data area, segment 0040h.
constexpr uint16_t BDA_SEGMENT = 0x0040;
constexpr uint16_t BDA_KEYBOARD_FLAGS = 0x0017;   // shift flags byte
constexpr uint16_t BDA_KEYBOARD_FLAGS2 = 0x0018;  // held-key flags byte
constexpr uint16_t BDA_KEYBOARD_HEAD = 0x001A;    // word: offset in segment 0040h
constexpr uint16_t BDA_KEYBOARD_TAIL = 0x001C;    // word: offset in segment 0040h
constexpr uint16_t BDA_KEYBOARD_BUFFER = 0x001E;  // 16 words, 15 keystrokes usable
constexpr uint16_t BDA_KEYBOARD_BUFFER_END = 0x003E;
constexpr uint16_t BDA_VIDEO_MODE = 0x0049;        // byte
constexpr uint16_t BDA_VIDEO_COLUMNS = 0x004A;     // word
constexpr uint16_t BDA_VIDEO_PAGE_SIZE = 0x004C;   // word
constexpr uint16_t BDA_CURSOR_POSITIONS = 0x0050;  // 8 words, low column, high row
constexpr uint16_t BDA_CURSOR_SHAPE = 0x0060;      // word: end line low, start line high
constexpr uint16_t BDA_ACTIVE_PAGE = 0x0062;       // byte
constexpr uint16_t BDA_CRTC_PORT = 0x0063;         // word
constexpr uint16_t BDA_TICK_COUNT = 0x006C;        // dword
constexpr uint16_t BDA_TICK_ROLLOVER = 0x0070;     // byte
constexpr uint16_t BDA_VIDEO_ROWS = 0x0084;        // byte: rows minus one
constexpr uint16_t BDA_KEYBOARD_FLAGS3 = 0x0096;   // enhanced keyboard's flags byte

// Shift flag bits of BDA_KEYBOARD_FLAGS (also INT 16h function 02h).
constexpr uint8_t KBD_RIGHT_SHIFT = 0x01;
constexpr uint8_t KBD_LEFT_SHIFT = 0x02;
constexpr uint8_t KBD_CTRL = 0x04;
constexpr uint8_t KBD_ALT = 0x08;
constexpr uint8_t KBD_SHIFT_KEYS = 0x0F;  // the four bits of keys held down

// Bits of BDA_KEYBOARD_FLAGS3.
constexpr uint8_t KBD3_LAST_E0 = 0x02;   // the last code from the keyboard was the E0 prefix
constexpr uint8_t KBD3_ENHANCED = 0x10;  // an enhanced (101-key) keyboard is attached

// Text video buffers.
constexpr uint16_t VIDEO_COLOUR_SEGMENT = 0xB800;  // modes 0 to 6
constexpr uint16_t VIDEO_MONO_SEGMENT = 0xB000;    // mode 7
constexpr uint8_t VIDEO_MODE_MONO = 7;             // the monochrome text mode
constexpr int SCREEN_COLUMNS = 80;
constexpr int SCREEN_ROWS = 25;

// Segments where native code lives. Nothing reads bytes there; the
// addresses only name the handlers registered at them.
constexpr uint16_t BIOS_CODE_SEGMENT = 0xF000;
constexpr uint16_t DOS_CODE_SEGMENT = 0x0070;

// DOS kernel data (InDOS flag, current PSP, the disk transfer area of
// the kernel, file tables), below the memory chain.
constexpr uint16_t DOS_DATA_SEGMENT = 0x00C0;
constexpr uint16_t DOS_TRANSFER_SEGMENT = 0x0300;  // host-side buffer transfer area
constexpr uint16_t DOS_TRANSFER_SIZE = 0x2000;

// Memory control block chain: DOS's own block, then the command
// interpreter's PSP block, its environment, then free memory to the top of
// conventional memory.
constexpr uint16_t MCB_FIRST = 0x0500;
// A block's header, the paragraph before the block: its type, owner PSP,
// size in paragraphs and name.
constexpr uint16_t MCB_TYPE = 0;
constexpr uint16_t MCB_OWNER = 1;
constexpr uint16_t MCB_SIZE = 3;
constexpr uint16_t MCB_NAME = 8;          // 8 bytes, the owner's program name
constexpr uint8_t MCB_TYPE_MIDDLE = 'M';  // another block follows
constexpr uint8_t MCB_TYPE_LAST = 'Z';
constexpr uint16_t COMMAND_PSP = 0x0541;
constexpr uint16_t MEMORY_TOP = 0xA000;  // first paragraph beyond conventional memory

// Ports.
constexpr uint16_t PORT_PIC_COMMAND = 0x20;
constexpr uint8_t PIC_EOI = 0x20;
constexpr uint16_t PORT_KEYBOARD_DATA = 0x60;
constexpr uint16_t PORT_SPEAKER = 0x61;  // bit 0 timer gate, bit 1 speaker data
constexpr uint16_t PORT_TIMER2_DATA = 0x42;
constexpr uint16_t PORT_TIMER_CONTROL = 0x43;
constexpr uint16_t PORT_CGA_STATUS = 0x3DA;  // bit 3: vertical retrace
constexpr uint8_t CGA_STATUS_RETRACE = 0x08;

// The timer's input clock: ticks arrive at this / 65536, about 18.2 a second.
constexpr uint32_t TIMER_CLOCK_HZ = 1193182;

}  // namespace platform
