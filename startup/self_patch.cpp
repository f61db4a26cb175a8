#include "startup/self_patch.h"

#include <string>

#include "platform/dos.h"
#include "program/patch_block.h"

namespace startup {

namespace {

constexpr uint8_t OPEN_READ_WRITE = 2;

constexpr std::string_view PATCHED_OK = "  patched OK";
constexpr std::string_view WRITE_FAILED = "  Failed to write patch block";

// Reads byte by byte from the current position until the block's own
// signature has gone by. A byte that breaks a partial match may begin the
// signature itself, so it is compared with the first character again.
bool skipPastSignature(int handle, const program::PatchBlock& block) {
    int matched = 0;
    while (matched < program::PATCH_SIGNATURE_LENGTH) {
        char byte = 0;
        if (platform::dosRead(handle, &byte, 1) != 1) return false;
        if (byte == block.signature[matched]) {
            matched++;
        } else {
            matched = byte == block.signature[0] ? 1 : 0;
        }
    }
    return true;
}

// The outcome message of a patch of the open file.
std::string_view patchOpenFile(int handle) {
    const program::PatchBlock& block = program::patchBlock();
    if (platform::dosSeek(handle, PATCH_SEARCH_START, platform::SeekOrigin::Start) < 0)
        return "  Unable to apply patch! (lseek)";
    if (!skipPastSignature(handle, block)) return "  Unable to apply patch!";
    int32_t afterSignature = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    if (afterSignature < 0 ||
        platform::dosSeek(handle, afterSignature - program::PATCH_SIGNATURE_LENGTH, platform::SeekOrigin::Start) < 0)
        return "  Unable to apply patch! (lseek3)";
    // A short write leaves the file holding part of a block: a failure too.
    platform::FarPtr source{program::PATCH_BLOCK_OFFSET, platform::programDataSegment()};
    if (platform::dosWrite(handle, source, program::PATCH_BLOCK_SIZE) != program::PATCH_BLOCK_SIZE) return WRITE_FAILED;
    return PATCHED_OK;
}

}  // namespace

void patchExecutable(std::string_view path) {
    platform::dosWriteConsole("\r\n\r\n\r\n** Patching " + std::string(path) + " **");
    int handle = platform::dosOpen(path, OPEN_READ_WRITE);
    if (handle < 0) handle = platform::dosOpen(PATCH_FALLBACK_NAME, OPEN_READ_WRITE);
    if (handle < 0) {
        platform::dosWriteConsole("  Can not find EXE.");
        return;
    }
    std::string_view outcome = patchOpenFile(handle);
    // The file is whole only once it is closed: a close that fails has not
    // stored the block.
    if (platform::dosClose(handle) != 0 && outcome == PATCHED_OK) outcome = WRITE_FAILED;
    platform::dosWriteConsole(outcome);
}

}  // namespace startup
