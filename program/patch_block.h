// The configuration record: 223 bytes at the head of the program's data
// segment, also stored byte for byte in the executable file.
#pragma once
#include <cstddef>
#include <cstdint>

#include <array>
#include <string_view>

#include "platform/addresses.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "program/data_layout.h"

namespace program {

// The signature at the head of the block, by which the stored block and a
// resident copy are found. Its characters are spelled only inside text(),
// which the program never calls at run time: a constant array would also be
// copied into the executable's debug information, and the signature must
// occur in the file once, in the stored block. Compare with the block's own
// `signature` instead.
struct PatchSignature {
    constexpr std::string_view text() const { return "CorvaneDozov(c)tn"; }
    constexpr char operator[](int index) const { return text()[index]; }
};
constexpr PatchSignature PATCH_SIGNATURE{};
constexpr int PATCH_SIGNATURE_LENGTH = 17;
constexpr uint16_t PATCH_BLOCK_SIZE = 223;
static_assert(PATCH_SIGNATURE.text().size() == PATCH_SIGNATURE_LENGTH);

// Bits of the hot key's shift mask: the keyboard's own shift flag bits, which
// the keyboard hook compares with the held ones, and a bit for either Shift.
constexpr uint16_t HOT_RIGHT_SHIFT = platform::KBD_RIGHT_SHIFT;
constexpr uint16_t HOT_LEFT_SHIFT = platform::KBD_LEFT_SHIFT;
constexpr uint16_t HOT_CTRL = platform::KBD_CTRL;
constexpr uint16_t HOT_ALT = platform::KBD_ALT;
constexpr uint16_t HOT_SHIFT_KEYS = platform::KBD_SHIFT_KEYS;
constexpr uint16_t HOT_EITHER_SHIFT = 0x10;

constexpr uint16_t SCREEN_AUTO = 0x0001;
constexpr uint16_t SCREEN_MONO = 0xB000;
constexpr uint16_t SCREEN_COLOUR = 0xB800;

constexpr char KEY_LETTER_TABLE[] = "QWERTYUIOPASDFGHJKLZXCVBNM";

struct HotKeySpec {
    platform::Le16 shiftMask;
    platform::Le16 scanCode;
};

struct PatchBlock {
    char signature[18];  // PATCH_SIGNATURE and its zero byte
    uint8_t reserved[2];
    HotKeySpec hotKey;
    char helpFile[64];
    char hdxFile[64];
    char tmpFile[64];
    uint8_t selectAttr;
    uint8_t plainAttr;
    platform::Le16 screenSegment;
    uint8_t frameStyle;
    uint8_t windowColour;
    uint8_t textColour;
};

static_assert(sizeof(PatchBlock) == PATCH_BLOCK_SIZE);
static_assert(offsetof(PatchBlock, reserved) == 0x12);
static_assert(offsetof(PatchBlock, hotKey) == 0x14);
static_assert(offsetof(PatchBlock, hotKey) + offsetof(HotKeySpec, scanCode) == 0x16);
static_assert(offsetof(PatchBlock, helpFile) == 0x18);
static_assert(offsetof(PatchBlock, hdxFile) == 0x58);
static_assert(offsetof(PatchBlock, tmpFile) == 0x98);
static_assert(offsetof(PatchBlock, selectAttr) == 0xD8);
static_assert(offsetof(PatchBlock, plainAttr) == 0xD9);
static_assert(offsetof(PatchBlock, screenSegment) == 0xDA);
static_assert(offsetof(PatchBlock, frameStyle) == 0xDC);
static_assert(offsetof(PatchBlock, windowColour) == 0xDD);
static_assert(offsetof(PatchBlock, textColour) == 0xDE);

static_assert(PATCH_BLOCK_OFFSET + PATCH_BLOCK_SIZE <= KERNEL_STATE_OFFSET);

// The running copy's own block.
inline PatchBlock& patchBlock() {
    return platform::recordAt<PatchBlock>(platform::programDataSegment(), PATCH_BLOCK_OFFSET);
}

// The block as delivered, byte for byte as stored.
constexpr std::array<uint8_t, PATCH_BLOCK_SIZE> deliveredPatchBlock() {
    std::array<uint8_t, PATCH_BLOCK_SIZE> bytes{};
    auto putWord = [&bytes](size_t at, uint16_t value) {
        bytes[at] = uint8_t(value);
        bytes[at + 1] = uint8_t(value >> 8);
    };
    auto putText = [&bytes](size_t at, std::string_view text) {
        for (size_t i = 0; i < text.size(); i++) bytes[at + i] = uint8_t(text[i]);
    };
    putText(offsetof(PatchBlock, signature), PATCH_SIGNATURE.text());
    putWord(offsetof(PatchBlock, hotKey) + offsetof(HotKeySpec, shiftMask), HOT_EITHER_SHIFT | HOT_RIGHT_SHIFT);
    putWord(offsetof(PatchBlock, hotKey) + offsetof(HotKeySpec, scanCode), 0x3B);
    putText(offsetof(PatchBlock, helpFile), "\\corvane\\bin\\cvn.hlp");
    putText(offsetof(PatchBlock, hdxFile), "\\corvane\\bin\\cvn.hdx");
    putText(offsetof(PatchBlock, tmpFile), "cvnhv4.tmp");
    bytes[offsetof(PatchBlock, selectAttr)] = 0x78;
    bytes[offsetof(PatchBlock, plainAttr)] = 0x07;
    putWord(offsetof(PatchBlock, screenSegment), SCREEN_AUTO);
    bytes[offsetof(PatchBlock, frameStyle)] = 0x03;
    bytes[offsetof(PatchBlock, windowColour)] = 0x2E;
    bytes[offsetof(PatchBlock, textColour)] = 0x07;
    return bytes;
}

}  // namespace program
