#include "startup/built_in_block.h"

#include "program/patch_block.h"

namespace startup {

// The block is kept as an ELF note of its own. The link puts notes in the
// first loaded segment, right after the file and program headers, so the
// block stands a few hundred bytes into the file however the code and data
// grow, and nothing before it holds the signature. A well-formed note is
// skipped by every reader of the file that does not know its owner.
constexpr char PATCH_NOTE_OWNER[] = "DIZEROD";
constexpr uint32_t PATCH_NOTE_TYPE = 1;

struct PatchBlockNote {
    uint32_t ownerSize;
    uint32_t blockSize;
    uint32_t type;
    char owner[sizeof PATCH_NOTE_OWNER];
    uint8_t block[program::PATCH_BLOCK_SIZE + 1];  // padded to the notes' four-byte alignment
};
static_assert(sizeof PATCH_NOTE_OWNER % 4 == 0 && sizeof(PatchBlockNote) % 4 == 0);

constexpr PatchBlockNote makePatchBlockNote() {
    PatchBlockNote note{sizeof PATCH_NOTE_OWNER, program::PATCH_BLOCK_SIZE, PATCH_NOTE_TYPE, {}, {}};
    for (size_t i = 0; i < sizeof PATCH_NOTE_OWNER; i++) note.owner[i] = PATCH_NOTE_OWNER[i];
    auto block = program::deliveredPatchBlock();
    for (size_t i = 0; i < block.size(); i++) note.block[i] = block[i];
    return note;
}

// External linkage, because the compiler copies the initial value of an
// internal constant into the debug information: a second signature in the
// file. constinit: the bytes are in the file, never built by code at start.
extern const PatchBlockNote patchBlockNote;
__attribute__((section(".note.dizerod"), used, aligned(4))) constinit const PatchBlockNote patchBlockNote =
    makePatchBlockNote();

const uint8_t* builtInPatchBlock() {
    // The file may have been patched since it was built: read the bytes the
    // process loaded, never values the compiler could fold from the
    // initialiser.
    const uint8_t* bytes = patchBlockNote.block;
    asm volatile("" : "+r"(bytes));
    return bytes;
}

}  // namespace startup
