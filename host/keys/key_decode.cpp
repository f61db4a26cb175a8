#include "host/keys/key_decode.h"

#include <algorithm>

#include "host/keys/key_table.h"
#include "unicode/utf8.h"

namespace host {
namespace {

constexpr char ESC = '\x1b';
constexpr std::string_view PASTE_END = "\x1b[201~";
// A sequence longer than this is noise: its bytes are passed on as they are.
constexpr size_t MAX_SEQUENCE = 64;
constexpr int MAX_PARAMETER = 9999999;
// The longest reply string read as one (a DCS status report, an OSC colour);
// past it the bytes are keys, as Alt with ']' or 'P' and what follows.
constexpr size_t MAX_REPLY_STRING = 256;

// A CSI or SS3 sequence in its parts: fields split at ';', each field's
// sub-parameters at ':', -1 for an empty one.
struct Sequence {
    char prefix = 0;  // '<', '=', '>' or '?'
    std::vector<std::vector<int>> params;
    std::string intermediates;
    char final = 0;
};

// A parameter or sub-parameter, `fallback` where the sequence leaves it out
// or empty, as xterm and the kitty protocol read a missing one.
int param(const Sequence& seq, size_t field, size_t sub, int fallback) {
    if (field >= seq.params.size() || sub >= seq.params[field].size() || seq.params[field][sub] < 0) return fallback;
    return seq.params[field][sub];
}

enum class Read : uint8_t { Done, More, Bad };
struct SequenceRead {
    Read status = Read::More;
    size_t length = 0;  // Done: the sequence's length; Bad: the bytes before the offending one
    Sequence seq;
};

// Reads the parameters, intermediates and final byte from `start`. CSI
// allows a private prefix; rxvt ends some of its key sequences with '$'.
SequenceRead readSequence(std::string_view s, size_t start, bool csi) {
    SequenceRead r;
    size_t i = start;
    if (csi && i < s.size() && s[i] >= '<' && s[i] <= '?') r.seq.prefix = s[i++];
    std::vector<int> field;
    int value = -1;
    bool anyParameter = false;
    for (; i < s.size() && i < MAX_SEQUENCE && s[i] >= '0' && s[i] <= ';'; i++) {
        anyParameter = true;
        char c = s[i];
        if (c == ':' || c == ';') {
            field.push_back(value);
            value = -1;
            if (c == ';') {
                r.seq.params.push_back(std::move(field));
                field.clear();
            }
        } else {
            value = std::min(MAX_PARAMETER, (value < 0 ? 0 : value * 10) + (c - '0'));
        }
    }
    if (anyParameter) {
        field.push_back(value);
        r.seq.params.push_back(std::move(field));
    }
    for (; i < s.size(); i++) {
        char c = s[i];
        if (i >= MAX_SEQUENCE) break;
        // rxvt ends its shifted keys with '$', which is an intermediate byte
        // elsewhere.
        bool rxvtFinal = c == '$' && csi && !r.seq.prefix && r.seq.intermediates.empty();
        if (!rxvtFinal && c >= 0x20 && c <= 0x2F) {
            r.seq.intermediates += c;
            continue;
        }
        if (!rxvtFinal && (c < 0x40 || c > 0x7E)) break;
        r.seq.final = c;
        r.status = Read::Done;
        r.length = i + 1;
        return r;
    }
    if (i < s.size() || i >= MAX_SEQUENCE) {
        r.status = Read::Bad;
        r.length = i;
    }
    return r;
}

InputEvent keyInput(Key key, uint8_t mods, KeyAction action = KeyAction::Press, std::string text = {}) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.key = {key, mods, action, std::move(text)};
    return e;
}

InputEvent bytesInput(InputKind kind, std::string_view bytes) {
    InputEvent e;
    e.kind = kind;
    e.bytes = bytes;
    return e;
}

// The key a character key types `c` with, its Shift added to `mods`.
InputEvent characterInput(char c, uint8_t mods) {
    bool shifted = false;
    const KeyRow* k = characterKeyFor(c, shifted);
    if (shifted) mods |= MOD_SHIFT;
    return keyInput(k->key, mods, KeyAction::Press, std::string(1, c));
}

bool isDigit(Key key) { return key >= Key::Digit0 && key <= Key::Digit9; }

// A C0 control character or DEL, as xterm sends it for a key: the key whose
// own character it is, else Ctrl with a key that types it, a digit only
// where no other key does (Ctrl with a digit is the VT220's second way).
InputEvent controlInput(uint8_t c) {
    const KeyRow* withCtrl = nullptr;
    for (const KeyRow& row : keyRows()) {
        if (row.legacy == Legacy::Control && uint8_t(row.normal) == c) return keyInput(row.key, 0);
        if (row.legacy == Legacy::Character && uint8_t(row.control) == c &&
            (!withCtrl || (isDigit(withCtrl->key) && !isDigit(row.key))))
            withCtrl = &row;
    }
    return keyInput(withCtrl->key, MOD_CTRL);
}

// One character: a control key, a character key or other text. Returns
// its length, 0 when more bytes are needed; `ok` is false for bytes that
// are no character (to pass on raw).
size_t readCharacter(std::string_view s, bool final, InputEvent& event, bool& ok) {
    auto lead = uint8_t(s[0]);
    ok = true;
    if (lead < 0x20 || lead == 0x7F) {
        event = controlInput(lead);
        return 1;
    }
    if (lead < 0x80) {
        event = characterInput(char(lead), 0);
        return 1;
    }
    unicode::Utf8Char c = unicode::decodeUtf8(s);
    if (c.status == unicode::Utf8Status::Incomplete && !final) return 0;
    if (c.status != unicode::Utf8Status::Valid) {
        ok = false;
        return c.length;
    }
    event = keyInput(Key::Text, 0, KeyAction::Press, std::string(s.substr(0, c.length)));
    return c.length;
}

// The kitty protocol's event type; anything but a repeat or a release is a
// press, as terminals without event types send.
KeyAction actionFor(int type) {
    if (type == 2) return KeyAction::Repeat;
    if (type == 3) return KeyAction::Release;
    return KeyAction::Press;
}

// The modifier bits of a modifier parameter, which counts from 1; a bad one
// is none rather than bits that were never held.
uint8_t modsFor(int parameter) { return uint8_t(std::clamp(parameter - 1, 0, 255)); }

// The key of a CSI or SS3 sequence ending in a letter.
Key letterKey(char final) {
    if (final == 'G') return Key::KpBegin;  // the Linux console's keypad 5
    for (const KeyRow& row : keyRows()) {
        if ((row.legacy == Legacy::Cursor || row.legacy == Legacy::Ss3) && row.final == final) return row.key;
    }
    return Key::None;
}

// The key of `CSI number ~`, adding Shift for the numbers of F13 to F20.
Key tildeKey(int number, TerminalFamily family, uint8_t& mods) {
    for (const KeyRow& row : keyRows()) {
        if (row.legacy == Legacy::Tilde && row.number == number) return row.key;
    }
    // Home and End as the Linux console (1 and 4) and rxvt (7 and 8) send
    // them, F1 to F4 as the VT220 and rxvt do.
    if (number == 1 || number == 7) return Key::Home;
    if (number == 4 || number == 8) return Key::End;
    if (number >= 11 && number <= 14) return Key(int(Key::F1) + number - 11);
    // F13 to F20 are Shift with F1 to F8; rxvt counts Shift+F1 and Shift+F2
    // as F11 and F12, so its F13 is Shift+F3.
    constexpr int SHIFTED[] = {25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 8; i++) {
        if (SHIFTED[i] == number) {
            mods |= MOD_SHIFT;
            return Key(int(Key::F1) + i + (family == TerminalFamily::Rxvt ? 2 : 0));
        }
    }
    return Key::None;
}

// The key of an SS3 sequence in keypad application mode.
Key keypadKey(char final) {
    for (const KeyRow& row : keyRows()) {
        if (row.legacy == Legacy::Keypad && row.final == final) return row.key;
    }
    return Key::None;
}

constexpr int KITTY_F13 = 57376;

// The key of a kitty key code; F13 to F24 are Shift with F1 to F12.
Key kittyKey(int code, uint8_t& mods) {
    for (const KeyRow& row : keyRows()) {
        if (row.kittyCode != 0 && row.kittyCode == code) return row.key;
    }
    if (code >= KITTY_F13 && code < KITTY_F13 + 12) {
        mods |= MOD_SHIFT;
        return Key(int(Key::F1) + code - KITTY_F13);
    }
    if (code >= 0x20 && code < 0x7F) {
        bool shifted = false;
        return characterKeyFor(char(code), shifted)->key;
    }
    // The protocol's own codes for keys lie in the private use area.
    if (code >= 0xA0 && unicode::isScalarValue(char32_t(code)) && !(code >= 0xE000 && code < 0xF900)) return Key::Text;
    return Key::None;
}

// Whether a number from the protocol may stand in a key's text: a control
// character or a number that is no code point, which the protocol never
// reports as text, would reach the hosted program as keys of their own or as
// bytes that are no UTF-8.
bool isTextCharacter(int cp) {
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0) && unicode::isScalarValue(char32_t(cp));
}

// Text as the decoder keeps it: only for keys that type characters, and
// none with Ctrl or Alt, which type control characters or an Esc prefix.
void normaliseText(KeyEvent& key) {
    bool typing = key.key == Key::Text || charactersOf(key.key);
    if (!typing || key.action == KeyAction::Release || (key.key != Key::Text && (key.mods & (MOD_CTRL | MOD_ALT))))
        key.text.clear();
}

// `CSI code:shifted:base ; mods:type ; text u`. The base-layout key is the
// key's place on a US keyboard, which is what a scan code stands for; the
// codes in the user's layout are kept for a program that asks for them
// (`layoutCodes`: xterm's modifyOtherKeys reports the character typed
// instead).
void kittyInput(const Sequence& seq, std::vector<InputEvent>& out, std::string_view bytes, bool layoutCodes) {
    int code = param(seq, 0, 0, -1);
    uint8_t mods = modsFor(param(seq, 1, 0, 1));
    Key key = kittyKey(code, mods);
    if (key == Key::None && code == 0 && seq.params.size() > 2) key = Key::Text;  // text no key is known for
    if (key == Key::None) {
        out.push_back(bytesInput(InputKind::Raw, bytes));
        return;
    }
    int base = param(seq, 0, 2, -1);
    bool shifted = false;
    if (base >= 0x20 && base < 0x7F && characterKeyFor(char(base), shifted))
        key = characterKeyFor(char(base), shifted)->key;
    std::string text;
    if (seq.params.size() > 2) {
        for (int cp : seq.params[2]) {
            if (isTextCharacter(cp)) unicode::appendUtf8(text, char32_t(cp));
        }
    }
    if (text.empty() && (key == Key::Text || charactersOf(key))) {
        // Without reported text: the shifted key under Shift, a letter's
        // capital under Caps Lock.
        int typed = (mods & MOD_SHIFT) ? param(seq, 0, 1, code) : code;
        if (typed == code && (mods & MOD_SHIFT) && code < 0x7F && charactersOf(key))
            typed = uint8_t(charactersOf(key)->shifted);
        if ((mods & MOD_CAPS_LOCK) && typed >= 'a' && typed <= 'z') typed -= 'a' - 'A';
        else if ((mods & MOD_CAPS_LOCK) && typed >= 'A' && typed <= 'Z' && (mods & MOD_SHIFT)) typed += 'a' - 'A';
        if (isTextCharacter(typed)) unicode::appendUtf8(text, char32_t(typed));
    }
    InputEvent e = keyInput(key, mods, actionFor(param(seq, 1, 1, 1)), std::move(text));
    normaliseText(e.key);
    if (layoutCodes && (key == Key::Text || charactersOf(key))) {
        int shiftedCode = param(seq, 0, 1, 0);
        if (isTextCharacter(code)) e.key.code = char32_t(code);
        if (isTextCharacter(shiftedCode)) e.key.shiftedCode = char32_t(shiftedCode);
    }
    out.push_back(std::move(e));
}

// A whole CSI sequence: a key in xterm's, rxvt's or the kitty protocol's
// form, a report, or the start of a paste (`openPaste`), whose text the caller
// gathers since it is no sequence.
void csiInput(const Sequence& seq, std::string_view bytes, TerminalFamily family, std::vector<InputEvent>& out,
              bool& openPaste) {
    auto raw = [&] { out.push_back(bytesInput(InputKind::Raw, bytes)); };
    if (seq.prefix == '?') {
        InputEvent e;
        if (seq.final == 'u') {
            e.kind = InputKind::KittyFlags;
            e.params = {param(seq, 0, 0, 0)};
        } else if (seq.final == 'c') {
            e.kind = InputKind::DeviceAttributes;
            for (size_t i = 0; i < seq.params.size(); i++) e.params.push_back(param(seq, i, 0, 0));
        } else {
            return raw();
        }
        out.push_back(std::move(e));
        return;
    }
    if (seq.prefix == '<' && (seq.final == 'M' || seq.final == 'm'))
        return out.push_back(bytesInput(InputKind::Mouse, bytes));
    if (seq.prefix || !seq.intermediates.empty()) return raw();
    if (seq.final == 'M') return out.push_back(bytesInput(InputKind::Mouse, bytes));
    if (seq.final == 't') return out.push_back(bytesInput(InputKind::Reply, bytes));
    if ((seq.final == 'I' || seq.final == 'O') && seq.params.empty()) {
        InputEvent e;
        e.kind = seq.final == 'I' ? InputKind::FocusIn : InputKind::FocusOut;
        return out.push_back(std::move(e));
    }
    uint8_t mods = modsFor(param(seq, 1, 0, 1));
    KeyAction action = actionFor(param(seq, 1, 1, 1));
    Key key = Key::None;
    switch (seq.final) {
        case 'u': return kittyInput(seq, out, bytes, true);
        case '~':
        case '$':
        case '^':
        case '@': {
            int number = param(seq, 0, 0, -1);
            if (number == 200 && seq.final == '~') {
                openPaste = true;
                return;
            }
            if (number == 27 && seq.final == '~' && seq.params.size() == 3) {
                // xterm's modifyOtherKeys (and tmux's extended keys):
                // CSI 27;mods;character ~, the kitty form reordered.
                Sequence other;
                other.params = {{param(seq, 2, 0, -1)}, {param(seq, 1, 0, 1)}};
                return kittyInput(other, out, bytes, false);
            }
            // rxvt says Shift, Ctrl and both by the final byte.
            if (seq.final == '$') mods |= MOD_SHIFT;
            if (seq.final == '^') mods |= MOD_CTRL;
            if (seq.final == '@') mods |= MOD_CTRL | MOD_SHIFT;
            key = tildeKey(number, family, mods);
            break;
        }
        case 'Z':
            key = Key::Tab;
            mods |= MOD_SHIFT;
            break;
        case 'a':
        case 'b':
        case 'c':
        case 'd':
            key = letterKey(char(seq.final - 'a' + 'A'));  // rxvt's Shift with the cursor keys
            mods |= MOD_SHIFT;
            break;
        default: key = letterKey(seq.final); break;
    }
    if (key == Key::None) return raw();
    out.push_back(keyInput(key, mods, action));
}

// A whole SS3 sequence: F1 to F4, and the cursor keys and the keypad in
// their application modes.
void ss3Input(const Sequence& seq, std::string_view bytes, std::vector<InputEvent>& out) {
    // Old forms carry the modifier as the only parameter: ESC O 5 P.
    uint8_t mods = modsFor(seq.params.size() > 1 ? param(seq, 1, 0, 1) : param(seq, 0, 0, 1));
    Key key = letterKey(seq.final);
    if (key == Key::None) key = keypadKey(seq.final);
    if (key == Key::None && seq.final >= 'a' && seq.final <= 'd') {
        key = letterKey(char(seq.final - 'a' + 'A'));  // rxvt's Ctrl with the cursor keys
        mods |= MOD_CTRL;
    }
    if (key == Key::None || !seq.intermediates.empty()) return out.push_back(bytesInput(InputKind::Raw, bytes));
    out.push_back(keyInput(key, mods));
}

// Esc before a key is Alt with it.
void addAlt(InputEvent& e) {
    e.key.mods |= MOD_ALT;
    normaliseText(e.key);
}

// A sequence after ESC [ or ESC O.
size_t readEscapeSequence(std::string_view s, bool final, TerminalFamily family, std::vector<InputEvent>& out,
                          bool& openPaste) {
    bool csi = s[1] == '[';
    if (csi && s.size() > 2 && s[2] == '[') {  // the Linux console's F1 to F5
        if (s.size() < 4) {
            if (!final) return 0;
            out.push_back(bytesInput(InputKind::Raw, s));
            return s.size();
        }
        if (s[3] >= 'A' && s[3] <= 'E') {
            out.push_back(keyInput(Key(int(Key::F1) + s[3] - 'A'), 0));
            return 4;
        }
        out.push_back(bytesInput(InputKind::Raw, s.substr(0, 3)));
        return 3;
    }
    SequenceRead r = readSequence(s, 2, csi);
    if (r.status == Read::Done && csi && r.seq.final == 'M' && r.seq.params.empty() && !r.seq.prefix) {
        r.length += 3;  // X10 mouse: three bytes follow
        if (r.length > s.size()) r.status = Read::More;
    }
    if (r.status == Read::More) {
        if (!final) return 0;
        if (s.size() == 2) {
            InputEvent e = characterInput(s[1], 0);
            addAlt(e);
            out.push_back(std::move(e));
        } else {
            out.push_back(bytesInput(InputKind::Raw, s));
        }
        return s.size();
    }
    if (r.status == Read::Bad) {
        out.push_back(bytesInput(InputKind::Raw, s.substr(0, r.length)));
        return r.length;
    }
    std::string_view bytes = s.substr(0, r.length);
    if (csi) {
        csiInput(r.seq, bytes, family, out, openPaste);
    } else {
        ss3Input(r.seq, bytes, out);
    }
    return r.length;
}

// A DCS or OSC string at the front of `s`, ended by ST (or, for OSC, BEL):
// its length, 0 while its end may still come, or npos when it is none, so
// that its bytes are read as keys.
size_t replyStringLength(std::string_view s, bool final) {
    for (size_t i = 2; i < s.size() && i < MAX_REPLY_STRING; i++) {
        if (s[i] == '\x07' && s[1] == ']') return i + 1;
        if (s[i] == ESC)
            return i + 1 < s.size() ? (s[i + 1] == '\\' ? i + 2 : std::string_view::npos)
                   : final          ? std::string_view::npos
                                    : 0;
    }
    return final || s.size() >= MAX_REPLY_STRING ? std::string_view::npos : 0;
}

// One event's bytes at the front of `s`. Returns their length, 0 when more
// bytes are needed (never when `final`).
size_t readToken(std::string_view s, bool final, TerminalFamily family, std::vector<InputEvent>& out, bool& openPaste) {
    InputEvent event;
    bool ok = true;
    if (s[0] != ESC) {
        size_t n = readCharacter(s, final, event, ok);
        if (n) out.push_back(ok ? std::move(event) : bytesInput(InputKind::Raw, s.substr(0, n)));
        return n;
    }
    if (s.size() == 1) {
        if (!final) return 0;
        out.push_back(keyInput(Key::Esc, 0));
        return 1;
    }
    if (s[1] == '[' || s[1] == 'O') return readEscapeSequence(s, final, family, out, openPaste);
    if (s[1] == 'P' || s[1] == ']') {
        size_t n = replyStringLength(s, final);
        if (n == 0) return 0;
        if (n != std::string_view::npos) {
            out.push_back(bytesInput(InputKind::Reply, s.substr(0, n)));
            return n;
        }
    }
    if (s[1] == ESC) {
        // Esc before a whole sequence: rxvt's Alt with a cursor key. Esc
        // before anything else is a key of its own.
        if (s.size() == 2) {
            if (!final) return 0;
            out.push_back(keyInput(Key::Esc, MOD_ALT));
            return 2;
        }
        if (s[2] == '[' || s[2] == 'O') {
            std::vector<InputEvent> inner;
            bool innerPaste = false;
            size_t n = readEscapeSequence(s.substr(1), final, family, inner, innerPaste);
            if (n == 0) return 0;
            if (inner.size() == 1 && inner[0].kind == InputKind::Key && !innerPaste) {
                addAlt(inner[0]);
                out.push_back(std::move(inner[0]));
                return 1 + n;
            }
        }
        out.push_back(keyInput(Key::Esc, 0));
        return 1;
    }
    size_t n = readCharacter(s.substr(1), final, event, ok);
    if (n == 0) return 0;
    if (!ok) {
        out.push_back(keyInput(Key::Esc, 0));
        return 1;
    }
    addAlt(event);
    out.push_back(std::move(event));
    return 1 + n;
}

// How many bytes at the end of `s` (from `from`) could begin `marker`.
size_t markerStart(std::string_view s, size_t from, std::string_view marker) {
    size_t most = std::min(marker.size() - 1, s.size() - from);
    for (size_t n = most; n > 0; n--) {
        if (s.substr(s.size() - n) == marker.substr(0, n)) return n;
    }
    return 0;
}

// Takes every whole event from the pending bytes; a paste's end marker may
// come split between reads, so its possible start waits with the rest.
void run(KeyDecoder& decoder, bool final, std::vector<InputEvent>& out) {
    std::string_view s = decoder.pending;
    size_t pos = 0;
    while (pos < s.size()) {
        if (decoder.paste) {
            size_t end = s.find(PASTE_END, pos);
            if (end == std::string_view::npos) {
                size_t keep = markerStart(s, pos, PASTE_END);
                decoder.paste->append(s.substr(pos, s.size() - pos - keep));
                pos = s.size() - keep;
                break;
            }
            decoder.paste->append(s.substr(pos, end - pos));
            out.push_back(bytesInput(InputKind::Paste, *decoder.paste));
            decoder.paste.reset();
            pos = end + PASTE_END.size();
            continue;
        }
        bool openPaste = false;
        size_t n = readToken(s.substr(pos), final, decoder.family, out, openPaste);
        if (n == 0) break;
        pos += n;
        if (openPaste) decoder.paste = std::string();
    }
    decoder.pending.erase(0, pos);
}

// Bytes as test output and messages show them: controls, backslashes and
// quotes in a visible form, so a line stays one line.
std::string escaped(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        auto b = uint8_t(c);
        if (b == 0x1B) {
            out += "\\e";
        } else if (b < 0x20 || b == 0x7F || b == '\\' || b == '"') {
            out += "\\x";
            out += HEX[b >> 4];
            out += HEX[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TerminalFamily terminalFamilyFor(std::string_view term) {
    return term.starts_with("rxvt") ? TerminalFamily::Rxvt : TerminalFamily::Xterm;
}

void decodeInput(KeyDecoder& decoder, std::string_view bytes, Clock::time_point now, std::vector<InputEvent>& out) {
    decoder.pending.append(bytes);
    run(decoder, false, out);
    decoder.deadline.reset();
    if (!decoder.pending.empty() && !decoder.paste)
        decoder.deadline = now + (decoder.kitty ? KITTY_ESC_WAIT : ESC_WAIT);
}

std::optional<Clock::time_point> decoderDeadline(const KeyDecoder& decoder) { return decoder.deadline; }

void flushDecoder(KeyDecoder& decoder, std::vector<InputEvent>& out) {
    if (!decoder.paste) run(decoder, true, out);
    decoder.deadline.reset();
}

std::string describe(const InputEvent& event) {
    switch (event.kind) {
        case InputKind::Key: {
            const KeyEvent& k = event.key;
            std::string line = "Key ";
            if (k.mods & MOD_SHIFT) line += "Shift+";
            if (k.mods & MOD_CTRL) line += "Ctrl+";
            if (k.mods & MOD_ALT) line += "Alt+";
            if (k.mods & MOD_SUPER) line += "Super+";
            line += keyName(k.key);
            if (k.action == KeyAction::Repeat) line += " repeat";
            if (k.action == KeyAction::Release) line += " release";
            if (k.mods & MOD_CAPS_LOCK) line += " capslock";
            if (k.mods & MOD_NUM_LOCK) line += " numlock";
            if (!k.text.empty()) line += " \"" + escaped(k.text) + "\"";
            return line;
        }
        case InputKind::Paste: return "Paste \"" + escaped(event.bytes) + "\"";
        case InputKind::FocusIn: return "FocusIn";
        case InputKind::FocusOut: return "FocusOut";
        case InputKind::Mouse: return "Mouse \"" + escaped(event.bytes) + "\"";
        case InputKind::Raw: return "Raw \"" + escaped(event.bytes) + "\"";
        case InputKind::Reply: return "Reply \"" + escaped(event.bytes) + "\"";
        case InputKind::KittyFlags:
        case InputKind::DeviceAttributes: {
            std::string line = event.kind == InputKind::KittyFlags ? "KittyFlags" : "DeviceAttributes";
            for (int p : event.params) line += " " + std::to_string(p);
            return line;
        }
    }
    return {};
}

}  // namespace host
