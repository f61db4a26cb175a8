#include "startup/initial_data.h"

#include <algorithm>
#include <fstream>

#include "startup/built_in_block.h"
#include "startup/patch_block.h"
#include "startup/self_patch.h"

namespace startup {

namespace {

// The block of the file, or an empty vector. The file is the loader's to
// read, as DOS reads an executable's image: through the host, not through
// the emulated DOS. It is read in pieces, and only as far as the block.
std::vector<uint8_t> storedBlock(const std::string& exePath) {
    std::ifstream file(exePath, std::ios::binary);
    if (!file.seekg(PATCH_SEARCH_START)) return {};
    std::vector<uint8_t> bytes;
    auto readPiece = [&file, &bytes] {
        constexpr size_t PIECE = 4096;
        size_t had = bytes.size();
        bytes.resize(had + PIECE);
        file.read(reinterpret_cast<char*>(bytes.data() + had), PIECE);
        bytes.resize(had + size_t(file.gcount()));
        return bytes.size() > had;
    };
    const uint8_t* signature = builtInPatchBlock();
    size_t from = 0;  // no signature begins before this index
    while (true) {
        auto at = std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), signature,
                              signature + PATCH_SIGNATURE_LENGTH);
        if (at != bytes.end()) {
            size_t first = size_t(at - bytes.begin());
            while (bytes.size() < first + PATCH_BLOCK_SIZE && readPiece()) {
            }
            if (bytes.size() < first + PATCH_BLOCK_SIZE) return {};
            return {bytes.begin() + ptrdiff_t(first), bytes.begin() + ptrdiff_t(first + PATCH_BLOCK_SIZE)};
        }
        if (bytes.size() >= size_t(PATCH_SIGNATURE_LENGTH)) from = bytes.size() - PATCH_SIGNATURE_LENGTH + 1;
        if (!readPiece()) return {};
    }
}

}  // namespace

std::vector<uint8_t> loadPatchBlock(const std::string& exePath) {
    if (!exePath.empty()) {
        std::vector<uint8_t> block = storedBlock(exePath);
        if (!block.empty()) return block;
    }
    const uint8_t* builtIn = builtInPatchBlock();
    return {builtIn, builtIn + PATCH_BLOCK_SIZE};
}

}  // namespace startup
