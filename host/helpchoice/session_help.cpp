#include "host/helpchoice/session_help.h"

#include <cstddef>
#include <cstring>

#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "platform/machine.h"
#include "program/patch_block.h"

namespace host {

namespace {

std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::filesystem::path hostPathOf(const std::string& dosPath) {
    const platform::ResolvedPath resolved = platform::resolvePath(dosPath);
    return resolved.error ? std::filesystem::path() : std::filesystem::path(resolved.hostPath);
}

}  // namespace

HelpSetting residentHelpSetting() {
    HelpSetting setting;
    const auto delivered = program::deliveredPatchBlock();
    const char* deliveredHelp =
        reinterpret_cast<const char*>(delivered.data()) + offsetof(program::PatchBlock, helpFile);
    for (const platform::ProcessRecord& record : platform::machine().dos->processes) {
        if (!record.resident) continue;
        const program::PatchBlock& block = platform::recordAt<program::PatchBlock>(record.dataSegment, 0);
        setting.help = hostPathOf(fieldText(block.helpFile, sizeof block.helpFile));
        setting.hdx = hostPathOf(fieldText(block.hdxFile, sizeof block.hdxFile));
        setting.bundled = setting.help == hostPathOf(fieldText(deliveredHelp, sizeof block.helpFile));
        break;
    }
    return setting;
}

void offerChosenHelp(const HelpChoice& choice, int ptyMaster) {
    if (!choice.substitutes) return;
    platform::dos().readSubstitute = [choice, ptyMaster](const std::string& hostPath) {
        return substituteFor(choice, hostPath, ptyMaster);
    };
}

}  // namespace host
