/*
 * Compares three forms of the delivered patch block: bytes written out by hand, the block built
 * into the code, and the one found in the built executable. Then it writes executable files with
 * the block in various places and checks when loadPatchBlock takes the block from the file and
 * when it falls back to the built-in one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "program/patch_block.h"
#include "startup/built_in_block.h"
#include "startup/initial_data.h"
#include "startup/self_patch.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

using namespace platform;
using namespace program;
using namespace startup;

namespace fs = std::filesystem;

namespace {

// The delivered block as the executable file stores it, field by field.
std::vector<uint8_t> deliveredBytes() {
    std::vector<uint8_t> bytes;
    auto text = [&bytes](std::string_view value, size_t field) {
        bytes.insert(bytes.end(), value.begin(), value.end());
        // After the insert, the size less the value's length is the start of the field, so the
        // block grows to exactly start plus field. The 17 characters of the signature in a field
        // of 18 get one zero.
        bytes.resize(bytes.size() + field - value.size(), 0);
    };
    auto raw = [&bytes](std::initializer_list<uint8_t> values) { bytes.insert(bytes.end(), values); };
    text("CorvaneDozov(c)tn", 18);  // signature
    raw({0x00, 0x00});              // reserved
    raw({0x11, 0x00, 0x3B, 0x00});  // hot key: either Shift, F1
    text("\\corvane\\bin\\cvn.hlp", 64);
    text("\\corvane\\bin\\cvn.hdx", 64);
    text("cvnhv4.tmp", 64);
    raw({0x78, 0x07});        // select and plain attributes
    raw({0x01, 0x00});        // screen: AUTO
    raw({0x03, 0x2E, 0x07});  // frame style, window and text colours
    // The fields add up to 18 + 2 + 4 + 3 * 64 + 2 + 2 + 3 = 223 bytes. A field added to
    // PatchBlock must be added here at the same place, or the comparison fails.
    return bytes;
}

std::vector<uint8_t> builtIn() { return {builtInPatchBlock(), builtInPatchBlock() + PATCH_BLOCK_SIZE}; }

}  // namespace

TEST(PatchBlock, TheBuiltFileHoldsTheDeliveredBlock) {
    const std::string file = readHostFile(fs::path(DIZEROD_BINARY_DIR) / "bin" / "dizerod");
    const size_t at = file.find(PATCH_SIGNATURE.text());
    ASSERT_NE(at, std::string::npos) << "no block in the built dizerod";
    // The end is clamped to the file size, so a block cut short gives a shorter vector and a
    // failed comparison, not a read past the end.
    const std::vector<uint8_t> stored(file.begin() + std::ptrdiff_t(at),
                                      file.begin() + std::ptrdiff_t(std::min(file.size(), at + PATCH_BLOCK_SIZE)));
    EXPECT_EQ(stored, deliveredBytes());
    EXPECT_EQ(builtIn(), stored) << "the built-in block is not the one the file stores";
}

TEST(PatchBlock, IsLoadedFromTheExecutableFileItIsStartedFrom) {
    std::vector<uint8_t> stored = builtIn();
    // Two bytes are changed so that the stored block differs from the built-in one; otherwise the
    // result would not show which of them was loaded.
    stored[offsetof(PatchBlock, textColour)] = 0x1E;
    stored[offsetof(PatchBlock, helpFile)] = 'X';
    std::vector<uint8_t> signature(stored.begin(), stored.begin() + PATCH_SIGNATURE_LENGTH);
    auto with = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> pad(PATCH_SEARCH_START + 5000, 'C');  // the block beyond the first piece read
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool loadsStored;
    } cases[] = {
        {"block after the search start", with(with(pad, stored), std::vector<uint8_t>(100, 0)), true},
        {"block at the end", with(pad, stored), true},
        {"block cut by the end", with(pad, std::vector<uint8_t>(stored.begin(), stored.end() - 1)), false},
        {"block before the search start", with(with(std::vector<uint8_t>(4, 0), stored), pad), false},
        {"no block", pad, false},
        {"signature only", with(pad, signature), false},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path exe = folder / "exe";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is read back.
        std::ofstream(exe, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.file.data()), std::streamsize(c.file.size()));
        EXPECT_EQ(loadPatchBlock(executableReader(exe.string())), c.loadsStored ? stored : builtIn());
    }
    // A path that names no file and an empty path both give the built-in block.
    EXPECT_EQ(loadPatchBlock(executableReader((folder / "missing").string())), builtIn());
    EXPECT_EQ(loadPatchBlock(executableReader("")), builtIn());
}
