// The plain-text source of a help file, as dizerod-hc compiles it, turned
// into topics for buildHelpFiles. Tests may write their fixtures this way.
//
// The source language:
// - Lines end with LF or CR LF; a last line may lack it, and one 0x1A byte
//   at the very end of the file (an editor's end mark) is ignored, as is a
//   UTF-8 byte order mark at its start.
// - A heading line starts with "%%" and a key: "%%PRINTF formatted output".
//   It starts a topic and gives an index record for the key at that line.
//   The key runs to the first space or "{" and must be 1 to 19 word
//   characters (letters, digits and _-.#+). The same key may head several
//   topics; each gives its own record, in source order.
// - A heading line may end with "{rule=0}" or "{rule=1}", which is not
//   copied into the Help file: rule 0 (the default) ends the topic, from its
//   eighth line on, at the next heading line; rule 1 at the next line that
//   holds a heading marker anywhere, references included. A key of 19
//   characters can only have rule 0.
// - "%%WORD" later in a line is a reference: it is kept as text and gives
//   no record. "%%" followed by a space is plain text.
// - Lines before the first heading are copied but belong to no topic.
// - Tabs are expanded to stops every eight columns and trailing blanks are
//   dropped; a line may then hold at most 75 characters. Other control
//   characters are refused, and so are bytes from 0x80 up unless
//   `transliterate` asks for the ASCII stand-ins of help_transliteration.h,
//   reading the source as UTF-8.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpformat/help_limits.h"
#include "helpsource/help_writer.h"

namespace helpsource {

struct HelpSourceOptions {
    bool transliterate = false;
    uint64_t maxHelpBytes = helpformat::HELP_MAX_BYTES;  // the largest Help file to accept
};

// A place in the source, both counted from 1; the column counts bytes.
struct SourceError {
    int line;
    int column;
    std::string message;
};

struct HelpSource {
    std::vector<TopicSource> topics;
    std::vector<SourceError> errors;  // in source order; the topics are not to be used when any
};

// What the parser makes of a source as it goes: the start of each topic
// (without keys for the text before the first heading), its lines, and every
// fault, in source order. Whatever came is not to be used once a fault has.
struct SourceOutput {
    std::function<void(const std::vector<TopicKey>& keys)> startTopic;
    std::function<void(std::string_view text)> line;
    std::function<void(const SourceError& error)> error;
};

struct ParseState;

// Parses a source handed over in pieces of any size, holding no more of it
// than the line it is in.
class HelpSourceParser {
public:
    HelpSourceParser(const HelpSourceOptions& options, SourceOutput output);
    ~HelpSourceParser();
    void feed(std::string_view bytes);
    // After the last piece: parses a last line without its line end.
    void finish();

private:
    std::unique_ptr<ParseState> state_;
};

// The whole source at once.
HelpSource parseHelpSource(std::string_view text, const HelpSourceOptions& options = {});

}  // namespace helpsource
