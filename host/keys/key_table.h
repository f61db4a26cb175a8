// The character keys of a US keyboard and the names of all keys, shared by
// the decoder, the encoder and the scan-code mapping.
#pragma once
#include "host/keys/key_decode.h"

namespace host {

// A character key and the ASCII characters it types without and with Shift.
struct CharacterKey {
    Key key;
    char normal;
    char shifted;
};
// The character key that types `c` (ASCII), or nullptr; `shifted` tells
// whether it takes Shift.
const CharacterKey* characterKeyFor(char c, bool& shifted);
// The characters of a character key, or nullptr for another key.
const CharacterKey* charactersOf(Key key);

}  // namespace host
