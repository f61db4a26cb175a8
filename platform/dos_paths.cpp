#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "platform/controls.h"
#include "platform/dos_kernel.h"

namespace platform {

namespace fs = std::filesystem;

namespace {
bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y));
    });
}

// The entry of `folder` that `name` names without regard to case: the exact
// name when it is there, else the first match in sorted order.
std::optional<std::string> matchEntry(const fs::path& folder, const std::string& name) {
    std::error_code error;
    if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error) return name;
    std::optional<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string candidate = entry.path().filename().string();
        if (sameName(candidate, name) && (!found || candidate < *found)) found = candidate;
    }
    return found;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}
}  // namespace

ResolvedPath resolvePath(std::string_view dosPath) {
    ResolvedPath result;
    if (dosPath.empty()) {
        result.error = DOS_PATH_NOT_FOUND;
        return result;
    }
    if (dosPath[0] == '/') {
        result.drive = 'Z';
        result.hostPath = std::string(dosPath);
        std::error_code error;
        result.exists = fs::symlink_status(result.hostPath, error).type() != fs::file_type::not_found;
        return result;
    }
    result.drive = currentDrive();
    std::string_view rest = dosPath;
    if (rest.size() >= 2 && std::isalpha(uint8_t(rest[0])) && rest[1] == ':') {
        result.drive = char(std::toupper(uint8_t(rest[0])));
        rest.remove_prefix(2);
    }
    auto drive = dos().drives.find(result.drive);
    if (drive == dos().drives.end()) {
        result.error = DOS_PATH_NOT_FOUND;
        return result;
    }
    std::vector<std::string> names;
    if (rest.empty() || !isSeparator(rest[0])) names = drive->second.currentDirectory;
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end])) end++;
        std::string name(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (names.empty()) {  // above the drive's root folder
                result.error = DOS_PATH_NOT_FOUND;
                return result;
            }
            names.pop_back();
            continue;
        }
        names.push_back(name);
    }

    fs::path folder = drive->second.root;
    result.exists = true;
    for (size_t i = 0; i < names.size(); i++) {
        std::optional<std::string> match = matchEntry(folder, names[i]);
        bool last = i + 1 == names.size();
        if (!last && (!match || !isFolder(folder / *match))) {
            result.error = DOS_PATH_NOT_FOUND;
            return result;
        }
        if (match) names[i] = *match;
        result.exists = match.has_value();
        folder /= names[i];
    }
    if (names.empty() && !isFolder(folder)) result.exists = false;
    result.hostPath = folder.string();
    result.components = std::move(names);
    return result;
}

void mapDrive(char letter, const std::string& hostDir) {
    char drive = char(std::toupper(uint8_t(letter)));
    if (hostDir.empty()) {
        dos().drives.erase(drive);
        return;
    }
    dos().drives[drive] = DriveMapping{hostDir, {}};
}

bool setCurrentDirectory(const std::string& dosPath) {
    std::string path = !dosPath.empty() && dosPath[0] == '/' ? "Z:" + dosPath : dosPath;
    ResolvedPath resolved = resolvePath(path);
    if (resolved.error || !resolved.exists || !isFolder(resolved.hostPath)) return false;
    dos().drives[resolved.drive].currentDirectory = resolved.components;
    if (path.size() >= 2 && path[1] == ':') setCurrentDrive(resolved.drive);
    return true;
}

void mapDefaultDrives(const MachineConfig& config) {
    if (!config.driveC.empty()) mapDrive('C', config.driveC);
    mapDrive('Z', "/");
}

}  // namespace platform
