#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program/patch_block.h"
#include "startup/built_in_block.h"
#include "startup/initial_data.h"
#include "startup/self_patch.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace program;
using namespace startup;

namespace fs = std::filesystem;

namespace {

PatchBlock asBlock(const std::vector<uint8_t>& bytes) {
    PatchBlock block;
    EXPECT_EQ(bytes.size(), sizeof block);
    std::memcpy(&block, bytes.data(), sizeof block);
    return block;
}

std::vector<uint8_t> builtIn() { return {builtInPatchBlock(), builtInPatchBlock() + PATCH_BLOCK_SIZE}; }

}  // namespace

TEST(PatchBlock, TheBuiltInBlockHoldsTheDeliveredValues) {
    PatchBlock block = asBlock(builtIn());
    EXPECT_EQ(std::string(block.signature, sizeof block.signature), std::string("CorvaneDozov(c)tn\0", 18));
    EXPECT_EQ(block.reserved[0] | block.reserved[1], 0);
    EXPECT_EQ(block.hotKey.shiftMask, 0x0011);
    EXPECT_EQ(block.hotKey.scanCode, 0x003B);
    EXPECT_EQ(std::string(block.helpFile, sizeof block.helpFile),
              std::string("\\corvane\\bin\\cvn.hlp") + std::string(64 - 20, '\0'));
    EXPECT_EQ(std::string(block.hdxFile, sizeof block.hdxFile),
              std::string("\\corvane\\bin\\cvn.hdx") + std::string(64 - 20, '\0'));
    EXPECT_EQ(std::string(block.tmpFile, sizeof block.tmpFile), std::string("cvnhv4.tmp") + std::string(54, '\0'));
    EXPECT_EQ(block.selectAttr, 0x78);
    EXPECT_EQ(block.plainAttr, 0x07);
    EXPECT_EQ(block.screenSegment, SCREEN_AUTO);
    EXPECT_EQ(block.frameStyle, 0x03);
    EXPECT_EQ(block.windowColour, 0x2E);
    EXPECT_EQ(block.textColour, 0x07);
}

TEST(PatchBlock, IsLoadedFromTheExecutableFileItIsStartedFrom) {
    std::vector<uint8_t> stored = builtIn();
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
    fs::path folder = BootedPc::makeTempFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path exe = folder / "exe";
        std::ofstream(exe, std::ios::binary).write(reinterpret_cast<const char*>(c.file.data()),
                                                   std::streamsize(c.file.size()));
        EXPECT_EQ(loadPatchBlock(executableReader(exe.string())), c.loadsStored ? stored : builtIn());
    }
    EXPECT_EQ(loadPatchBlock(executableReader((folder / "missing").string())), builtIn());
    EXPECT_EQ(loadPatchBlock(executableReader("")), builtIn());
    fs::remove_all(folder);
}
