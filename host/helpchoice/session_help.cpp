#include "host/helpchoice/session_help.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "platform/machine.h"
#include "program/patch_block.h"

namespace host {

namespace {

std::string fieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The delivered Help file's name, taken from the delivered block while
// compiling: the block itself (with the signature the self-patching looks
// for) must stand in the executable only once.
constexpr auto DELIVERED_HELP_FILE = [] {
    const auto block = program::deliveredPatchBlock();
    std::array<char, sizeof(program::PatchBlock::helpFile)> name{};
    for (size_t i = 0; i < name.size(); i++) name[i] = char(block[offsetof(program::PatchBlock, helpFile) + i]);
    return name;
}();

std::filesystem::path hostPathOf(const std::string& dosPath) {
    const platform::ResolvedPath resolved = platform::resolvePath(dosPath);
    return resolved.error ? std::filesystem::path() : std::filesystem::path(resolved.hostPath);
}

// The words at the PC's cursor, from its screen as the program sees it.
std::optional<CommandWord> wordsAtCursor() {
    const platform::BiosCursor cursor = platform::readBiosCursor();
    const int columns = platform::videoColumns();
    const uint8_t* page = platform::videoPage();
    std::string row(size_t(columns), ' ');
    for (int c = 0; c < columns; c++)
        row[size_t(c)] = char(page[(size_t(cursor.row) * size_t(columns) + size_t(c)) * 2]);
    return commandBeforeWord(row, cursor.column);
}

}  // namespace

std::optional<HelpSetting> residentHelpSetting() {
    for (const platform::ProcessRecord& record : platform::machine().dos->processes) {
        if (!record.resident) continue;
        const program::PatchBlock& block = platform::recordAt<program::PatchBlock>(record.dataSegment, 0);
        HelpSetting setting;
        setting.help = hostPathOf(fieldText(block.helpFile, sizeof block.helpFile));
        setting.hdx = hostPathOf(fieldText(block.hdxFile, sizeof block.hdxFile));
        setting.bundled = setting.help == hostPathOf(fieldText(DELIVERED_HELP_FILE.data(), DELIVERED_HELP_FILE.size()));
        return setting;
    }
    return std::nullopt;
}

void offerChosenHelp(const HelpChoice& choice, int ptyMaster) {
    if (!choice.substitutes) {
        platform::dos().readSubstitute = nullptr;
        return;
    }
    platform::dos().readSubstitute = [choice, ptyMaster](const std::string& hostPath) {
        return substituteFor(choice, hostPath, ptyMaster, wordsAtCursor());
    };
}

std::optional<std::string> followResidentHelp(HelpChoice& current, int ptyMaster) {
    const std::optional<HelpSetting> setting = residentHelpSetting();
    // Between a removal and the next install nothing opens the files.
    if (!setting || *setting == current.setting) return std::nullopt;
    current = chooseHelp(*setting, BuildReport::Quiet);
    offerChosenHelp(current, ptyMaster);
    return current.notice;
}

}  // namespace host
