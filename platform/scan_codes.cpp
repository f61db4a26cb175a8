/*
 * Translates between key names, characters, scan codes and the 16-bit keystrokes of the keyboard
 * BIOS. One table, built at first use and constant afterwards, serves both directions: a scan code
 * with shift flags selects a column of its row, while a name or a character is searched for
 * through the rows and gives back scan codes. Grey keys have a small table of their own that is
 * consulted first when the E0 prefix was seen. Keys that only change the shift state have names
 * but no row, so they give no keystroke.
 */
#include "platform/scan_codes.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/addresses.h"
#include "platform/controls.h"

namespace platform {

namespace {
// Letters follow Caps Lock, the keypad follows Num Lock: either reverses
// what Shift does.
enum class KeyKind : uint8_t { Plain, Letter, Keypad };

// The four codes hold the scan code half in the high byte and the character in the low one. A code
// of 0 means that the combination gives no keystroke, which keystrokeFor passes on as it stands.
struct KeyRow {
    uint8_t scan;
    std::string name;  // empty for a key without a name
    uint16_t normal, shifted, ctrl, alt;
    KeyKind kind = KeyKind::Plain;
};

std::vector<KeyRow> buildRows() {
    std::vector<KeyRow> rows = {
        {0x01, "esc", 0x011B, 0x011B, 0x011B, 0},
        {0x02, "1", 0x0231, 0x0221, 0, 0x7800},
        {0x03, "2", 0x0332, 0x0340, 0x0300, 0x7900},
        {0x04, "3", 0x0433, 0x0423, 0, 0x7A00},
        {0x05, "4", 0x0534, 0x0524, 0, 0x7B00},
        {0x06, "5", 0x0635, 0x0625, 0, 0x7C00},
        {0x07, "6", 0x0736, 0x075E, 0x071E, 0x7D00},
        {0x08, "7", 0x0837, 0x0826, 0, 0x7E00},
        {0x09, "8", 0x0938, 0x092A, 0, 0x7F00},
        {0x0A, "9", 0x0A39, 0x0A28, 0, 0x8000},
        {0x0B, "0", 0x0B30, 0x0B29, 0, 0x8100},
        {0x0C, "-", 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
        {0x0D, "=", 0x0D3D, 0x0D2B, 0, 0x8300},
        {0x0E, "backspace", 0x0E08, 0x0E08, 0x0E7F, 0},
        {0x0F, "tab", 0x0F09, 0x0F00, 0, 0},
        {0x1A, "[", 0x1A5B, 0x1A7B, 0x1A1B, 0},
        {0x1B, "]", 0x1B5D, 0x1B7D, 0x1B1D, 0},
        {0x1C, "enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
        {0x27, ";", 0x273B, 0x273A, 0, 0},
        {0x28, "'", 0x2827, 0x2822, 0, 0},
        {0x29, "`", 0x2960, 0x297E, 0, 0},
        {0x2B, "\\", 0x2B5C, 0x2B7C, 0x2B1C, 0},
        {0x33, ",", 0x332C, 0x333C, 0, 0},
        {0x34, ".", 0x342E, 0x343E, 0, 0},
        {0x35, "/", 0x352F, 0x353F, 0, 0},
        {0x39, "space", 0x3920, 0x3920, 0x3920, 0x3920},
        {0x47, "home", 0x4700, 0x4737, 0x7700, 0, KeyKind::Keypad},
        {0x48, "up", 0x4800, 0x4838, 0, 0, KeyKind::Keypad},
        {0x49, "pgup", 0x4900, 0x4939, 0x8400, 0, KeyKind::Keypad},
        {0x4B, "left", 0x4B00, 0x4B34, 0x7300, 0, KeyKind::Keypad},
        {0x4C, "", 0, 0x4C35, 0, 0, KeyKind::Keypad},
        {0x4D, "right", 0x4D00, 0x4D36, 0x7400, 0, KeyKind::Keypad},
        {0x4F, "end", 0x4F00, 0x4F31, 0x7500, 0, KeyKind::Keypad},
        {0x50, "down", 0x5000, 0x5032, 0, 0, KeyKind::Keypad},
        {0x51, "pgdn", 0x5100, 0x5133, 0x7600, 0, KeyKind::Keypad},
        {0x52, "ins", 0x5200, 0x5230, 0, 0, KeyKind::Keypad},
        {0x53, "del", 0x5300, 0x532E, 0, 0, KeyKind::Keypad},
    };
    // Scan codes run on without a gap along each row of letters, so the first code and the order
    // of the letters are enough.
    const struct {
        uint8_t firstScan;
        const char* letters;
    } letterRows[] = {{0x10, "qwertyuiop"}, {0x1E, "asdfghjkl"}, {0x2C, "zxcvbnm"}};
    for (const auto& letterRow : letterRows) {
        uint8_t scan = letterRow.firstScan;
        for (const char* p = letterRow.letters; *p; p++, scan++) {
            // For q, scan 10h, this gives 1071h plain, 1051h shifted, 1011h with Ctrl (q is the
            // 17th letter) and 1000h with Alt, which has no character.
            uint16_t high = uint16_t(scan << 8);
            rows.push_back({scan, std::string(1, *p), uint16_t(high | uint8_t(*p)),
                            uint16_t(high | uint8_t(std::toupper(*p))), uint16_t(high | uint8_t(*p - 'a' + 1)), high,
                            KeyKind::Letter});
        }
    }
    // Each column counts up from its own F1 code with a zero character: F10 (i = 9) gives 4400h,
    // with Shift 5D00h, with Ctrl 6700h and with Alt 7100h.
    for (int i = 0; i < 10; i++) {
        rows.push_back({uint8_t(SCAN_F1 + i), "f" + std::to_string(i + 1), uint16_t((SCAN_F1 + i) << 8),
                        uint16_t((SCAN_SHIFT_F1 + i) << 8), uint16_t((SCAN_CTRL_F1 + i) << 8),
                        uint16_t((SCAN_ALT_F1 + i) << 8)});
    }
    return rows;
}

// The rows must stay unchanged once built, because rowFor hands out pointers into this vector.
const std::vector<KeyRow>& keyRows() {
    static const std::vector<KeyRow> rows = buildRows();
    return rows;
}

const KeyRow* rowFor(uint8_t scan) {
    for (const KeyRow& row : keyRows()) {
        if (row.scan == scan) return &row;
    }
    return nullptr;
}

// The grey keys as an enhanced keyboard's BIOS gives them: the scan code
// with E0 alone and with Shift, codes of their own with Ctrl and with Alt.
struct GreyRow {
    uint8_t scan;
    uint16_t ctrl, alt;
};
constexpr GreyRow GREY_ROWS[] = {
    {0x47, 0x77E0, 0x9700},  // Home
    {0x48, 0x8DE0, 0x9800},  // Up
    {0x49, 0x84E0, 0x9900},  // PgUp
    {0x4B, 0x73E0, 0x9B00},  // Left
    {0x4D, 0x74E0, 0x9D00},  // Right
    {0x4F, 0x75E0, 0x9F00},  // End
    {0x50, 0x91E0, 0xA000},  // Down
    {0x51, 0x76E0, 0xA100},  // PgDn
    {0x52, 0x92E0, 0xA200},  // Ins
    {0x53, 0x93E0, 0xA300},  // Del
};

const GreyRow* greyRowFor(uint8_t scan) {
    for (const GreyRow& row : GREY_ROWS) {
        if (row.scan == scan) return &row;
    }
    return nullptr;
}

struct NamedKey {
    const char* name;
    uint8_t scan;
};
constexpr NamedKey SHIFT_KEYS[] = {
    {"lshift", SCAN_LEFT_SHIFT},
    {"rshift", SCAN_RIGHT_SHIFT},
    {"ctrl", SCAN_CTRL},
    {"alt", SCAN_ALT},
    {"capslock", SCAN_CAPS_LOCK},
    {"numlock", SCAN_NUM_LOCK},
    {"scrolllock", SCAN_SCROLL_LOCK},
};
}  // namespace

uint16_t keystrokeFor(uint8_t scanCode, uint8_t shiftFlags, bool afterE0) {
    // A prefixed key without a grey row, such as Enter (1Ch), falls through to the ordinary table.
    if (const GreyRow* grey = afterE0 ? greyRowFor(scanCode) : nullptr) {
        if (shiftFlags & KBD_ALT) return grey->alt;
        if (shiftFlags & KBD_CTRL) return grey->ctrl;
        return uint16_t(scanCode << 8 | CHAR_GREY_KEY);
    }
    const KeyRow* row = rowFor(scanCode);
    if (!row) return 0;
    if (shiftFlags & KBD_ALT) return row->alt;
    if (shiftFlags & KBD_CTRL) return row->ctrl;
    bool shifted = shiftFlags & (KBD_LEFT_SHIFT | KBD_RIGHT_SHIFT);
    // Shift and the lock cancel out: with Caps Lock on, q gives 1051h and Shift+q gives 1071h. Num
    // Lock does the same for the keypad, where scan 47h gives 4737h with the lock alone and 4700h
    // with Shift added.
    if (row->kind == KeyKind::Letter && (shiftFlags & KBD_CAPS_LOCK)) shifted = !shifted;
    if (row->kind == KeyKind::Keypad && (shiftFlags & KBD_NUM_LOCK)) shifted = !shifted;
    return shifted ? row->shifted : row->normal;
}

int scanCodeForName(std::string_view name) {
    std::string lower(name);
    // The cast matters because std::tolower is undefined for a negative char.
    for (char& c : lower) c = char(std::tolower(uint8_t(c)));
    // Without this check an empty name would match the row of scan 4Ch, whose name is empty.
    if (lower.empty()) return -1;
    for (const NamedKey& key : SHIFT_KEYS) {
        if (lower == key.name) return key.scan;
    }
    for (const KeyRow& row : keyRows()) {
        if (row.name == lower) return row.scan;
    }
    return -1;
}

// Gives the keys to hold and press in order, the last one being the character's own key, or
// nothing when no row has the character. The shift choice assumes that Caps Lock is off.
std::vector<uint8_t> keysForCharacter(char c) {
    uint8_t wanted = uint8_t(c == '\n' ? '\r' : c);
    // A zero character would otherwise match the first row whose low byte is 0, such as Home
    // (4700h).
    if (wanted == 0) return {};
    for (const KeyRow& row : keyRows()) {
        if (uint8_t(row.normal) == wanted) return {row.scan};
    }
    // Shifted codes are tried only after every plain one, so Shift is added only where it is
    // needed: 1 gives {02h}, ! gives {2Ah, 02h}.
    for (const KeyRow& row : keyRows()) {
        if (uint8_t(row.shifted) == wanted && row.kind != KeyKind::Keypad) return {SCAN_LEFT_SHIFT, row.scan};
    }
    return {};
}

}  // namespace platform
