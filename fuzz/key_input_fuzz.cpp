// The session's terminal input decoder on any bytes, read whole and in
// pieces, under xterm's encodings and the kitty protocol; and every key it
// decodes sent on to the hosted program and read back.
//
// Input: flags (bit 0: kitty protocol on, bit 1: an rxvt terminal, bit 2:
// application cursor keys, bit 3: application keypad, bits 4 to 7: the
// program's kitty flags 1, 2, 4 and 8, the last with 16), the piece length;
// the rest is the terminal's bytes.
//
// Checked: pieces give the events the whole gives, and the bytes a decoded
// key is sent on as decode to keys that are sent on as the same bytes.
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "host/keys/key_decode.h"
#include "host/keys/key_encode.h"
#include "host/keys/kitty_keyboard.h"
#include "unicode/utf8.h"

using namespace host;

namespace {

std::vector<InputEvent> decodeInPieces(KeyDecoder decoder, std::string_view bytes, size_t piece) {
    std::vector<InputEvent> events;
    for (size_t at = 0; at < bytes.size(); at += piece)
        decodeInput(decoder, bytes.substr(at, piece), Clock::time_point{}, events);
    flushDecoder(decoder, events);
    return events;
}

std::string described(const std::vector<InputEvent>& events) {
    std::string text;
    for (const InputEvent& event : events) text += describe(event) + "\n";
    return text;
}

}  // namespace

int fuzzKeyInput(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t flags = in.byte();
    size_t piece = size_t(in.byte() % 16) + 1;
    std::string bytes = in.rest();

    KeyDecoder decoder;
    decoder.kitty = flags & 1;
    decoder.family = (flags & 2) ? TerminalFamily::Rxvt : TerminalFamily::Xterm;
    HostedModes modes;
    modes.applicationCursor = flags & 4;
    modes.applicationKeypad = flags & 8;
    modes.kittyFlags = (flags >> 4) | ((flags & 0x80) ? KITTY_TEXT : 0);

    std::vector<InputEvent> whole = decodeInPieces(decoder, bytes, bytes.size() + 1);
    std::vector<InputEvent> pieces = decodeInPieces(decoder, bytes, piece);
    fuzzCheck(whole == pieces, "pieces of " + std::to_string(piece) + " bytes decode otherwise:\n" + described(whole) +
                                   "against\n" + described(pieces));

    for (const InputEvent& event : whole) {
        if (event.kind != InputKind::Key) continue;
        // Alt before text of several characters (a kitty report's text)
        // goes as xterm's Esc prefix, which the characters after it can
        // turn into a sequence's start ("\eO" then more): no reading
        // tells those apart, in any terminal's encoding.
        const std::string& text = event.key.text;
        if ((event.key.mods & MOD_ALT) && !text.empty() && unicode::decodeUtf8(text).length < text.size()) continue;
        std::string sent = encodeKey(event.key, modes);
        if (sent.empty()) continue;
        KeyDecoder xterm;
        std::vector<InputEvent> back;
        decodeInput(xterm, sent, Clock::time_point{}, back);
        flushDecoder(xterm, back);
        // Text of several characters reads back as a key for each.
        std::string again;
        for (const InputEvent& key : back)
            again += key.kind == InputKind::Key ? encodeKey(key.key, modes) : "(not a key)";
        fuzzCheck(again == sent, describe(event) + " is sent on as bytes that read back as " + described(back));
    }
    return 0;
}
