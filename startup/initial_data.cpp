#include "startup/initial_data.h"

#include <algorithm>

#include "program/patch_block.h"
#include "startup/built_in_block.h"
#include "startup/self_patch.h"

namespace startup {

namespace {

// The block of the file, or an empty vector. The file is the loader's to
// read, as DOS reads an executable's image, not the emulated DOS's. It is
// read in pieces, and only as far as the block.
std::vector<uint8_t> storedBlock(const platform::ExecutableReader& executable) {
    std::vector<uint8_t> bytes;
    auto readPiece = [&executable, &bytes] {
        constexpr size_t PIECE = 4096;
        std::vector<uint8_t> piece = executable(uint64_t(PATCH_SEARCH_START) + bytes.size(), PIECE);
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return !piece.empty();
    };
    const uint8_t* signature = builtInPatchBlock();
    size_t from = 0;  // no signature begins before this index
    while (true) {
        auto at = std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), signature,
                              signature + program::PATCH_SIGNATURE_LENGTH);
        if (at != bytes.end()) {
            size_t first = size_t(at - bytes.begin());
            while (bytes.size() < first + program::PATCH_BLOCK_SIZE && readPiece()) {
            }
            if (bytes.size() < first + program::PATCH_BLOCK_SIZE) return {};
            return {bytes.begin() + ptrdiff_t(first), bytes.begin() + ptrdiff_t(first + program::PATCH_BLOCK_SIZE)};
        }
        if (bytes.size() >= size_t(program::PATCH_SIGNATURE_LENGTH))
            from = bytes.size() - program::PATCH_SIGNATURE_LENGTH + 1;
        if (!readPiece()) return {};
    }
}

}  // namespace

std::vector<uint8_t> loadPatchBlock(const platform::ExecutableReader& executable) {
    std::vector<uint8_t> block = storedBlock(executable);
    if (!block.empty()) return block;
    const uint8_t* builtIn = builtInPatchBlock();
    return {builtIn, builtIn + program::PATCH_BLOCK_SIZE};
}

}  // namespace startup
