// A command line through dizerod's start-up, from an executable whose
// stored block holds any bytes behind its signature; then, when the copy
// went resident, its hot key, keys in the pop-up, and a removal.
//
// Input: flags (bit 0: the block's bytes follow; bit 1: press the hot key;
// bit 2: remove with -R afterwards), the 206 bytes of the block after its
// signature, the key count and key choices; the rest is the arguments, one
// a line.
//
// The fuzz PC reaches no host file outside its drive C: (Z: is unmapped
// and a '/' in a name or an argument becomes '_'), so that no input names
// a file of the machine it runs on.
//
// Checked: the exit code is one the start-up gives, the executable keeps
// its length and every byte outside the stored block, signature included,
// and -R removes the copy that went resident when its signature is whole.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/fuzz_targets.h"
#include "helpsource/help_writer.h"
#include "platform/controls.h"
#include "platform/process.h"
#include "program/data_layout.h"
#include "program/patch_block.h"
#include "startup/program_image.h"
#include "startup/self_patch.h"

using namespace platform;
using namespace program;
using namespace startup;
using namespace helpsource;

namespace {

constexpr size_t BLOCK_AT = PATCH_SEARCH_START + 0x100;
constexpr size_t EXE_SIZE = BLOCK_AT + PATCH_BLOCK_SIZE + 0x100;
constexpr int KEYS_MAX = 32;
constexpr int CLOSING_ESCAPES = 8;

std::string executable(const std::vector<uint8_t>& block) {
    std::string file(EXE_SIZE, '\0');
    std::memcpy(file.data() + BLOCK_AT, block.data(), PATCH_BLOCK_SIZE);
    return file;
}

// The delivered block, or the signature followed by the input's bytes, its
// names kept on the emulated drives.
std::vector<uint8_t> storedBlock(FuzzInput& in, bool fromInput) {
    auto delivered = deliveredPatchBlock();
    std::vector<uint8_t> block(delivered.begin(), delivered.end());
    if (!fromInput) return block;
    std::string bytes = in.bytes(PATCH_BLOCK_SIZE - PATCH_SIGNATURE_LENGTH);
    std::fill(block.begin() + PATCH_SIGNATURE_LENGTH, block.end(), 0);
    std::memcpy(block.data() + PATCH_SIGNATURE_LENGTH, bytes.data(), bytes.size());
    for (size_t field : {offsetof(PatchBlock, helpFile), offsetof(PatchBlock, hdxFile), offsetof(PatchBlock, tmpFile)})
        std::replace(block.begin() + ptrdiff_t(field), block.begin() + ptrdiff_t(field + 64), uint8_t('/'),
                     uint8_t('_'));
    return block;
}

std::vector<std::string> arguments(const std::string& text) {
    std::vector<std::string> args;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = std::min(text.find('\n', from), text.size());
        std::string arg = text.substr(from, end - from);
        if (arg.size() > 1) std::replace(arg.begin() + 1, arg.end(), '/', '_');
        args.push_back(std::move(arg));
        from = end + 1;
    }
    return args;
}

// The keys the block's hot key asks for: the shift keys of its mask, then
// its key when it has one that can be pressed.
std::vector<uint8_t> hotKeyCodes(const std::vector<uint8_t>& block) {
    PatchBlock patch;
    std::memcpy(&patch, block.data(), sizeof patch);
    uint16_t mask = patch.hotKey.shiftMask;
    std::vector<uint8_t> codes;
    if (mask & (HOT_RIGHT_SHIFT)) codes.push_back(0x36);
    if (mask & (HOT_LEFT_SHIFT | HOT_EITHER_SHIFT)) codes.push_back(0x2A);
    if (mask & HOT_CTRL) codes.push_back(0x1D);
    if (mask & HOT_ALT) codes.push_back(0x38);
    uint16_t scan = patch.hotKey.scanCode;
    if (scan > 0 && scan < 0x80) codes.push_back(uint8_t(scan));
    return codes;
}

const HelpFiles& helpFiles() {
    static const HelpFiles files = [] {
        TopicSource topic;
        topic.keys = {{"PRINTF", 0}, {"PUTS", 1}};
        topic.lines = {"%%PRINTF", "printf writes formatted output", "see %%PUTS"};
        for (int i = 0; i < 20; i++) topic.lines.push_back("line " + std::to_string(i));
        return buildHelpFiles({topic});
    }();
    return files;
}

}  // namespace

int fuzzStartUp(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    uint8_t flags = in.byte();
    std::vector<uint8_t> block = storedBlock(in, flags & 1);
    std::vector<ScriptedKey> keys;
    for (int count = in.byte() % (KEYS_MAX + 1); count > 0; count--) keys.push_back(scriptedKey(in.byte()));
    std::vector<std::string> args = arguments(in.rest());

    FuzzPc pc;
    mapDrive('Z', "");
    pc.writeFile("HELP.HLP", helpFiles().help);
    pc.writeFile("HELP.HDX", helpFiles().hdx);
    const std::string exe = executable(block);
    pc.writeFile("DIZEROD.EXE", exe);
    const std::string exePath = (pc.driveC / "DIZEROD.EXE").string();
    registerDizerod();

    RunResult start = runProgram("dizerod", args, exePath);
    fuzzCheck(start.resident || start.exitCode == 0 || start.exitCode == 2 || start.exitCode == 4,
              "the start-up ended with exit code " + std::to_string(start.exitCode));
    std::string after = pc.readFile("DIZEROD.EXE");
    fuzzCheck(after.size() == exe.size(), "the executable changed its length");
    fuzzCheck(after.compare(0, BLOCK_AT + PATCH_SIGNATURE_LENGTH, exe, 0, BLOCK_AT + PATCH_SIGNATURE_LENGTH) == 0 &&
                  after.compare(BLOCK_AT + PATCH_BLOCK_SIZE, std::string::npos, exe, BLOCK_AT + PATCH_BLOCK_SIZE) == 0,
              "the patch wrote outside the stored block");
    if (!start.resident) return 0;

    bool backAtTopLevel = false;
    if (flags & 2) {
        std::vector<uint8_t> hotKey = hotKeyCodes(block);
        pc.events.steps.push_back([hotKey] {
            for (uint8_t code : hotKey) pressKey(code);
            for (auto it = hotKey.rbegin(); it != hotKey.rend(); ++it) releaseKey(*it);
        });
        pc.events.steps.push_back([] { queueTicks(1); });
        for (ScriptedKey key : keys) pc.events.steps.push_back([key] { typeKey(key); });
        for (int i = 0; i < CLOSING_ESCAPES; i++) pc.events.steps.push_back([] { typeKey({0x01}); });
    }
    // A pop-up that reads this step waits on for another key and ends the
    // run inside itself.
    const uint16_t topLevelDs = pc.m.activeDs;
    pc.events.steps.push_back([&] { backAtTopLevel = pc.m.activeDs == topLevelDs; });
    runTopLevel(pc.events);

    // A copy is found by its signature and the zero byte that ends it; a
    // block without that byte may leave a copy no later start can find.
    if ((flags & 4) && backAtTopLevel && block[PATCH_SIGNATURE_LENGTH] == 0) {
        RunResult removal = runProgram("dizerod", {"-R"}, exePath);
        fuzzCheck(removal.exitCode == 0, "-R ended with exit code " + std::to_string(removal.exitCode));
    }
    return 0;
}
