// Bytes from the outer terminal to input events, for xterm's, rxvt's, the
// Linux console's and the kitty protocol's forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/keys/key_decode.h"

namespace {

using namespace host;

// The tests pass the time in themselves, so deadlines can be checked exactly and without waiting.
// What matters is the distance from this point, not its value.
const Clock::time_point START{};

// The events of the reads, each read a millisecond after the last, and of
// a flush at the end when `flush`.
std::vector<std::string> decodeReads(const std::vector<std::string>& reads,
                                     TerminalFamily family = TerminalFamily::Xterm, bool flush = true) {
    // One decoder takes the whole list of reads, because the bytes of an unfinished sequence are
    // held in it from one read to the next.
    KeyDecoder decoder;
    decoder.family = family;
    std::vector<InputEvent> events;
    Clock::time_point now = START;
    for (const std::string& read : reads) {
        decodeInput(decoder, read, now, events);
        now += std::chrono::milliseconds(1);
    }
    // The flush turns bytes still waiting into events, as happens when the deadline passes.
    // Without it they are missing from the result, which is how a test shows that input is being
    // held back.
    if (flush) flushDecoder(decoder, events);
    std::vector<std::string> lines;
    for (const InputEvent& e : events) lines.push_back(describe(e));
    return lines;
}

// The strings in reads arrive one after the other, so a sequence cut in two is written as two
// strings. The events are in the text form describe gives.
struct DecodeCase {
    std::vector<std::string> reads;
    std::vector<std::string> events;
};

void checkCases(const std::vector<DecodeCase>& cases, TerminalFamily family) {
    for (const DecodeCase& c : cases) {
        std::string input;
        // The input is described as a raw event so that a failure prints escape bytes in readable
        // form instead of sending them to the terminal.
        for (const std::string& read : c.reads) input += "[" + describe({InputKind::Raw, {}, read, {}}) + "] ";
        EXPECT_EQ(decodeReads(c.reads, family), c.events) << "reads: " << input;
    }
}

TEST(KeyDecode, XtermForms) {
    // The number after the semicolon is one more than the sum of Shift 1, Alt 2 and Ctrl 4: "1;2P"
    // is Shift+F1, "1;5D" Ctrl+Left, and 6 means Shift with Ctrl. Some strings are written in two
    // pieces because a hex escape in C++ runs on through following hex digits, so an "a" right
    // behind "\x1b" would become part of it.
    checkCases(
        {
            {{"a"}, {"Key A \"a\""}},
            {{"A"}, {"Key Shift+A \"A\""}},
            {{"!"}, {"Key Shift+1 \"!\""}},
            {{" "}, {"Key Space \" \""}},
            {{"\x01"}, {"Key Ctrl+A"}},
            {{"\x08"}, {"Key Ctrl+H"}},
            {{std::string(1, '\0')}, {"Key Ctrl+Space"}},
            {{"\x1f"}, {"Key Ctrl+Minus"}},
            {{"\x7f"}, {"Key Backspace"}},
            {{"\r"}, {"Key Enter"}},
            {{"\t"}, {"Key Tab"}},
            {{"\x1b[Z"}, {"Key Shift+Tab"}},
            {{"\x1b"
              "a"},
             {"Key Alt+A"}},
            {{"\x1b"
              "A"},
             {"Key Shift+Alt+A"}},
            {{"\x1b\x01"}, {"Key Ctrl+Alt+A"}},
            {{"\x1b\x7f"}, {"Key Alt+Backspace"}},
            {{"\x1bOP"}, {"Key F1"}},
            {{"\x1b[1;2P"}, {"Key Shift+F1"}},
            {{"\x1bO2P"}, {"Key Shift+F1"}},
            {{"\x1b[1;2R"}, {"Key Shift+F3"}},
            {{"\x1b[15;3~"}, {"Key Alt+F5"}},
            {{"\x1b[23~"}, {"Key F11"}},
            {{"\x1b[24;2~"}, {"Key Shift+F12"}},
            {{"\x1b[25~"}, {"Key Shift+F1"}},
            {{"\x1b[34~"}, {"Key Shift+F8"}},
            {{"\x1b[A"}, {"Key Up"}},
            {{"\x1bOA"}, {"Key Up"}},
            {{"\x1b[1;5D"}, {"Key Ctrl+Left"}},
            {{"\x1b[H"}, {"Key Home"}},
            {{"\x1bOF"}, {"Key End"}},
            {{"\x1b[2~"}, {"Key Insert"}},
            {{"\x1b[6;5~"}, {"Key Ctrl+PageDown"}},
            {{"\x1b[E"}, {"Key KpBegin"}},
            {{"\x1b[27;6;65~"}, {"Key Shift+Ctrl+A"}},
            {{"\x1b[27;5;9~"}, {"Key Ctrl+Tab"}},
            {{"\x1b[65;6u"}, {"Key Shift+Ctrl+A"}},
            {{"\x1bOp"}, {"Key Kp0"}},
            {{"\x1bOM"}, {"Key KpEnter"}},
            {{"\x1bOk"}, {"Key KpAdd"}},
            {{"\xc3\xa9"}, {"Key Text \"\xc3\xa9\""}},
            {{"\x1b\xc3\xa9"}, {"Key Alt+Text \"\xc3\xa9\""}},
            {{"ab\x1b[B"}, {"Key A \"a\"", "Key B \"b\"", "Key Down"}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, LinuxConsoleForms) {
    // The console shares the Xterm family. "\e[[" followed by a letter that names no key gives up
    // those three bytes as raw, and the Z is then read afresh as a key, so nothing typed is lost.
    checkCases(
        {
            {{"\x1b[[A"}, {"Key F1"}},
            {{"\x1b[[E"}, {"Key F5"}},
            {{"\x1b[17~"}, {"Key F6"}},
            {{"\x1b[26~"}, {"Key Shift+F2"}},
            {{"\x1b[1~"}, {"Key Home"}},
            {{"\x1b[4~"}, {"Key End"}},
            {{"\x1b[G"}, {"Key KpBegin"}},
            {{"\x1b[[Z"}, {"Raw \"\\e[[\"", "Key Shift+Z \"Z\""}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, RxvtForms) {
    // The same bytes can mean other keys here: "\e[25~" is Shift+F3, where the xterm table has
    // Shift+F1, so the family must be set before decoding. The last character carries the
    // modifiers: "~" adds none, "$" Shift, "^" Ctrl and "@" both. A second escape in front adds
    // Alt.
    checkCases(
        {
            {{"\x1b[11~"}, {"Key F1"}},
            {{"\x1b[11^"}, {"Key Ctrl+F1"}},
            {{"\x1b[11@"}, {"Key Shift+Ctrl+F1"}},
            {{"\x1b[23~"}, {"Key F11"}},
            {{"\x1b[25~"}, {"Key Shift+F3"}},
            {{"\x1b[34~"}, {"Key Shift+F10"}},
            {{"\x1b[23$"}, {"Key Shift+F11"}},
            {{"\x1b[7$"}, {"Key Shift+Home"}},
            {{"\x1b[8~"}, {"Key End"}},
            {{"\x1b[a"}, {"Key Shift+Up"}},
            {{"\x1bOd"}, {"Key Ctrl+Left"}},
            {{"\x1b\x1b[A"}, {"Key Alt+Up"}},
        },
        TerminalFamily::Rxvt);
}

TEST(KeyDecode, KittyForms) {
    // The fields are key:shifted:base, then modifiers:event, then text. The modifiers are one more
    // than a sum in which Caps Lock is 64 and Num Lock 128, so 65 is Caps Lock alone and 129 Num
    // Lock alone. Event 2 is a repeat and 3 a release. Key 57376 comes with modifiers 1, meaning
    // none, so the Shift in its Shift+F1 belongs to the key number. Of the shifted codes that type
    // nothing, 55296 is a surrogate and 1114112 is one past the end of Unicode.
    checkCases(
        {
            {{"\x1b[97u"}, {"Key A \"a\""}},
            {{"\x1b[97;;97u"}, {"Key A \"a\""}},
            {{"\x1b[97:65;2;65u"}, {"Key Shift+A \"A\""}},
            {{"\x1b[97:65;2u"}, {"Key Shift+A \"A\""}},
            {{"\x1b[50:64;2u"}, {"Key Shift+2 \"@\""}},
            {{"\x1b[97;65u"}, {"Key A capslock \"A\""}},
            {{"\x1b[97;1:2;97u"}, {"Key A repeat \"a\""}},
            {{"\x1b[97;1:3u"}, {"Key A release"}},
            {{"\x1b[99;5u"}, {"Key Ctrl+C"}},
            {{"\x1b[97;3u"}, {"Key Alt+A"}},
            // Text no key is known for comes as key 0; without text it types
            // nothing, whatever Shift says.
            {{"\x1b[0;;233u"}, {"Key Text \"\xc3\xa9\""}},
            {{"\x1b[0;2;1u"}, {"Key Shift+Text"}},
            // A French layout: the key in the US 'a' place types 'q'.
            {{"\x1b[113::97;5u"}, {"Key Ctrl+A"}},
            {{"\x1b[233;;233u"}, {"Key Text \"\xc3\xa9\""}},
            // A shifted key that is no character types nothing, never a
            // control character the hosted program would take for a key.
            {{"\x1b[97:1;2u"}, {"Key Shift+A"}},
            {{"\x1b[97:55296;2u"}, {"Key Shift+A"}},
            {{"\x1b[97:1114112;2u"}, {"Key Shift+A"}},
            {{"\x1b[27u"}, {"Key Esc"}},
            {{"\x1b[13;5u"}, {"Key Ctrl+Enter"}},
            {{"\x1b[127;1:3u"}, {"Key Backspace release"}},
            {{"\x1b[57441;2u"}, {"Key Shift+LeftShift"}},
            {{"\x1b[57441;1:3u"}, {"Key LeftShift release"}},
            {{"\x1b[57447;2u"}, {"Key Shift+RightShift"}},
            {{"\x1b[57449;3u"}, {"Key Alt+RightAlt"}},
            {{"\x1b[57358;65u"}, {"Key CapsLock capslock"}},
            {{"\x1b[P"}, {"Key F1"}},
            {{"\x1b[1;2P"}, {"Key Shift+F1"}},
            {{"\x1b[1;2:3P"}, {"Key Shift+F1 release"}},
            {{"\x1b[1;1:2A"}, {"Key Up repeat"}},
            {{"\x1b[13~"}, {"Key F3"}},
            {{"\x1b[24;5:3~"}, {"Key Ctrl+F12 release"}},
            {{"\x1b[57376;1u"}, {"Key Shift+F1"}},
            {{"\x1b[57404;129u"}, {"Key Kp5 numlock"}},
            {{"\x1b[57417u"}, {"Key KpLeft"}},
            {{"\x1b[57427u"}, {"Key KpBegin"}},
            {{"\x1b[57399;129;48u"}, {"Key Kp0 numlock"}},
            {{"\x1b[57428u"}, {"Raw \"\\e[57428u\""}},
            {{"\x1b[?31u"}, {"KittyFlags 31"}},
            {{"\x1b[?0u"}, {"KittyFlags 0"}},
            {{"\x1b[?62;22c"}, {"DeviceAttributes 62 22"}},
            {{"\x1b[?31u\x1b[?65;4;1c"}, {"KittyFlags 31", "DeviceAttributes 65 4 1"}},
        },
        TerminalFamily::Xterm);
}

// The terminal's replies to the session's queries are one event each, whole
// or split between reads; a string that never ends is the keys it spells.
TEST(KeyDecode, RepliesToOurQueries) {
    // A string may end with a bell or with escape and backslash, and the second pair may itself be
    // split between reads. An escape followed by something else shows that no reply is coming:
    // "\eP", "x" and an arrow sequence then give three keys. In the expected text a backslash from
    // the input is written \x5C.
    checkCases(
        {
            {{"\x1bP1$r2 q\x1b\\"}, {"Reply \"\\eP1$r2 q\\e\\x5C\""}},
            {{"\x1b]11;rgb:0000/0000/0000\x1b\\"}, {"Reply \"\\e]11;rgb:0000/0000/0000\\e\\x5C\""}},
            {{"\x1b]10;rgb:ffff/ffff/ffff\x07x"}, {"Reply \"\\e]10;rgb:ffff/ffff/ffff\\x07\"", "Key X \"x\""}},
            {{"\x1b[6;18;9t"}, {"Reply \"\\e[6;18;9t\""}},
            {{"\x1b]4;1;rgb:cd", "cd/0000/0000\x1b", "\\"}, {"Reply \"\\e]4;1;rgb:cdcd/0000/0000\\e\\x5C\""}},
            {{"\x1b]a"}, {"Key Alt+RightBracket", "Key A \"a\""}},
            {{"\x1bPx\x1b[A"}, {"Key Shift+Alt+P", "Key X \"x\"", "Key Up"}},
        },
        TerminalFamily::Xterm);
    // The introducer becomes one key and the 300 letters one key each, 301 events in all. No flush
    // is made, so they must come out during the read itself, which shows that there is a limit to
    // how much is held for a reply.
    std::vector<std::string> keys(300, "Key A \"a\"");
    keys.insert(keys.begin(), "Key Alt+RightBracket");
    EXPECT_EQ(decodeReads({"\x1b]" + std::string(300, 'a')}, TerminalFamily::Xterm, false), keys)
        << "too long for a reply: keys at once, without waiting for its end";
}

TEST(KeyDecode, ReadsSplitAnywhere) {
    // Cuts fall inside parameters, inside a character of two or three bytes, and among the three
    // bytes that follow "\e[M". The result must be one event, as if the bytes had come together.
    checkCases(
        {
            {{"\x1b", "[", "1;", "2P"}, {"Key Shift+F1"}},
            {{"\x1b[1", ";2:", "3P"}, {"Key Shift+F1 release"}},
            {{"\xc3", "\xa9"}, {"Key Text \"\xc3\xa9\""}},
            {{"\xe2\x82", "\xac"}, {"Key Text \"\xe2\x82\xac\""}},
            {{"\x1b[M", " !", "!"}, {"Mouse \"\\e[M !!\""}},
            {{"\x1b[<0;3", ";4M"}, {"Mouse \"\\e[<0;3;4M\""}},
            {{"\x1b[?3", "1u"}, {"KittyFlags 31"}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, PasteIsOneEventWhateverItHolds) {
    // Inside a paste nothing but the end marker "\e[201~" has a meaning. Arrow sequences, lone
    // escapes and even a second start marker are kept as text, and the end marker is still
    // recognised when it is split between reads. Keys before and after the paste stay separate
    // events.
    checkCases(
        {
            {{"\x1b[200~hello\x1b[201~"}, {"Paste \"hello\""}},
            {{"\x1b[200~a\x1b[Ab\x1b"
              "c\x1b[201~"},
             {"Paste \"a\\e[Ab\\ec\""}},
            {{"\x1b[200~\x1b[1;2P\x1b[201~"}, {"Paste \"\\e[1;2P\""}},
            {{"\x1b[200~ab\x1b[20", "1~c"}, {"Paste \"ab\"", "Key C \"c\""}},
            {{"\x1b[200~x\x1b[2", "00~y\x1b[201~"}, {"Paste \"x\\e[200~y\""}},
            {{"\x1b[200", "~line 1\r", "line 2\x1b[201~"}, {"Paste \"line 1\\x0Dline 2\""}},
            {{"\x1b[200~\x1b[201~"}, {"Paste \"\""}},
            {{"x\x1b[200~y\x1b[201~z"}, {"Key X \"x\"", "Paste \"y\"", "Key Z \"z\""}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, FocusAndMouseReports) {
    // Mouse reports keep their bytes as they came. The "\e[M" form takes exactly three bytes after
    // it whatever they are, even 0xff, which is not valid UTF-8; the "a" behind them is a key
    // again.
    checkCases(
        {
            {{"\x1b[I"}, {"FocusIn"}},
            {{"\x1b[O"}, {"FocusOut"}},
            {{"\x1b[<0;3;4M"}, {"Mouse \"\\e[<0;3;4M\""}},
            {{"\x1b[<0;3;4m"}, {"Mouse \"\\e[<0;3;4m\""}},
            {{"\x1b[<64;10;20M\x1b[<65;10;20M"}, {"Mouse \"\\e[<64;10;20M\"", "Mouse \"\\e[<65;10;20M\""}},
            {{"\x1b[M #$"}, {"Mouse \"\\e[M #$\""}},
            {{"\x1b[M\xff\xff\xff"
              "a"},
             {"Mouse \"\\e[M\xff\xff\xff\"", "Key A \"a\""}},
            {{"\x1b[0;3;4M"}, {"Mouse \"\\e[0;3;4M\""}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, UnknownBytesPassOnRaw) {
    // A sequence that breaks off gives up what it had as raw, and the byte that broke it is
    // decoded anew: 0xc3 before "a" leaves the "a" a key. The bytes ed a0 80 would encode a
    // surrogate, which UTF-8 forbids, so they come out one by one. In the long case escape,
    // bracket and 62 digits make 64 bytes of raw, and the other 8 digits and the tilde become
    // keys.
    checkCases(
        {
            {{"\xff"}, {"Raw \"\xff\""}},
            {{"\xc3"
              "a"},
             {"Raw \"\xc3\"", "Key A \"a\""}},
            {{"\xed\xa0\x80"}, {"Raw \"\xed\"", "Raw \"\xa0\"", "Raw \"\x80\""}},
            {{"\x1b[99X"}, {"Raw \"\\e[99X\""}},
            {{"\x1b[?1;2$y"}, {"Raw \"\\e[?1;2$y\""}},
            {{"\x1b[>1;2c"}, {"Raw \"\\e[>1;2c\""}},
            {{"\x1b[1;2\x01"}, {"Raw \"\\e[1;2\"", "Key Ctrl+A"}},
            {{"\x1b[" + std::string(70, '1') + "~"},
             {"Raw \"\\e[" + std::string(62, '1') + "\"", "Key 1 \"1\"", "Key 1 \"1\"", "Key 1 \"1\"", "Key 1 \"1\"",
              "Key 1 \"1\"", "Key 1 \"1\"", "Key 1 \"1\"", "Key 1 \"1\"", "Key Shift+Backquote \"~\""}},
        },
        TerminalFamily::Xterm);
}

TEST(KeyDecode, LoneEscWaitsForItsDeadline) {
    KeyDecoder decoder;
    std::vector<InputEvent> events;
    // With nothing waiting there is no deadline, so a caller has no reason to wake up.
    EXPECT_EQ(decoderDeadline(decoder), std::nullopt);
    decodeInput(decoder, "\x1b", START, events);
    EXPECT_TRUE(events.empty());
    // A lone escape could be the Esc key or the start of a sequence. No event is given until more
    // bytes arrive or the caller flushes, and the deadline says when to do that.
    EXPECT_EQ(decoderDeadline(decoder), START + ESC_WAIT);
    flushDecoder(decoder, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(describe(events[0]), "Key Esc");
    EXPECT_EQ(decoderDeadline(decoder), std::nullopt);

    // A key after the deadline's flush is a key of its own, not Alt with it.
    decodeInput(decoder, "a", START, events);
    // The list is not emptied between calls and new events are added at its end, so the second key
    // makes the count 2.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(describe(events[1]), "Key A \"a\"");
    EXPECT_EQ(decoderDeadline(decoder), std::nullopt);

    // Each read that leaves bytes waiting moves the deadline on.
    decodeInput(decoder, "\x1b[1", START, events);
    decodeInput(decoder, ";2", START + std::chrono::milliseconds(10), events);
    // The time runs from the later read, at 10 ms, and not from the one that began the sequence.
    // Slow input therefore gets a full wait after each piece.
    EXPECT_EQ(decoderDeadline(decoder), START + std::chrono::milliseconds(10) + ESC_WAIT);
}

TEST(KeyDecode, FlushTakesWhatWaitsAsItStands) {
    struct FlushCase {
        std::string bytes;
        std::vector<std::string> events;
    };
    // With several escapes the last one belongs to what follows it or, at the end, to the escape
    // before it. Three escapes are thus Esc and Alt+Esc, and two escapes with "a" are Esc and
    // Alt+A. An unfinished "\e[" is the Alt key it could also have been, while "\e[1;2" has gone
    // too far for that and comes out raw.
    const FlushCase cases[] = {
        {"\x1b", {"Key Esc"}},
        {"\x1b\x1b", {"Key Alt+Esc"}},
        {"\x1b\x1b\x1b", {"Key Esc", "Key Alt+Esc"}},
        {"\x1b\x1b"
         "a",
         {"Key Esc", "Key Alt+A"}},
        {"\x1b[", {"Key Alt+LeftBracket"}},
        {"\x1bO", {"Key Shift+Alt+O"}},
        {"\x1b[1;2", {"Raw \"\\e[1;2\""}},
        {"\xc3", {"Raw \"\xc3\""}},
    };
    for (const FlushCase& c : cases)
        EXPECT_EQ(decodeReads({c.bytes}), c.events) << describe({InputKind::Raw, {}, c.bytes, {}});
    // The same lone escape without a flush gives no event, which shows that the first row above
    // owes its Esc to the flush.
    EXPECT_EQ(decodeReads({"\x1b"}, TerminalFamily::Xterm, false), std::vector<std::string>{});
}

TEST(KeyDecode, AnyRunOfEscapesIsKeys) {
    std::vector<std::string> events = decodeReads({std::string(100000, '\x1b')});
    // The last two escapes join into one Alt+Esc and the other 99998 are Esc keys, which makes
    // 99999 events. The length also matters: decoding that went one call deeper for each escape
    // could run out of stack.
    ASSERT_EQ(events.size(), 99999u);
    EXPECT_EQ(events.front(), "Key Esc");
    EXPECT_EQ(events.back(), "Key Alt+Esc");
}

TEST(KeyDecode, KittyWaitsLongerAndPasteHasNoDeadline) {
    KeyDecoder decoder;
    // The flag changes how long an unfinished sequence is held, and here the longer wait is
    // expected. The key forms tested above are decoded without it.
    decoder.kitty = true;
    std::vector<InputEvent> events;
    decodeInput(decoder, "\x1b[", START, events);
    EXPECT_EQ(decoderDeadline(decoder), START + KITTY_ESC_WAIT);
    decodeInput(decoder, "200~part", START, events);
    // Once the start marker is complete the deadline is gone, because a large paste may pause
    // between reads for any length of time.
    EXPECT_EQ(decoderDeadline(decoder), std::nullopt);
    // A flush in the middle of a paste must leave it open and give nothing. The rest then joins
    // the first part in one event, "part two".
    flushDecoder(decoder, events);
    EXPECT_TRUE(events.empty());
    decodeInput(decoder, " two\x1b[201~", START, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(describe(events[0]), "Paste \"part two\"");
}

TEST(KeyDecode, TerminalFamilyByTerm) {
    // The family comes from the terminal's name. Both rxvt names give Rxvt, while the Linux
    // console and an empty name fall to Xterm, the family the console test above relies on.
    EXPECT_EQ(terminalFamilyFor("rxvt-unicode-256color"), TerminalFamily::Rxvt);
    EXPECT_EQ(terminalFamilyFor("rxvt"), TerminalFamily::Rxvt);
    EXPECT_EQ(terminalFamilyFor("xterm-256color"), TerminalFamily::Xterm);
    EXPECT_EQ(terminalFamilyFor("linux"), TerminalFamily::Xterm);
    EXPECT_EQ(terminalFamilyFor(""), TerminalFamily::Xterm);
}

}  // namespace
