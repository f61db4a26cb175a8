// Stores the running copy's PatchBlock in the executable file, in place of
// the block found there by its signature.
#pragma once
#include <cstdint>
#include <string_view>

namespace startup {

// Where the search for the stored block begins: the end of the executable's
// ELF file header. The block is a note of the first loaded segment (see
// built_in_block.cpp), behind the program headers, the interpreter's name
// and the toolchain's notes, none of which can hold the signature; the
// search reads those few hundred bytes and no more, however the program
// grows.
constexpr int32_t PATCH_SEARCH_START = 0x40;

// Tried in the current directory when the program's own path cannot be
// opened.
constexpr std::string_view PATCH_FALLBACK_NAME = "DIZEROD.EXE";

// Prints the patching line and its outcome; `path` is the program's own
// path as the platform gave it, possibly empty.
void patchExecutable(std::string_view path);

}  // namespace startup
