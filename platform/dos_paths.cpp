/*
 * Turns DOS paths into host paths and keeps the drive table they start from. resolvePath settles
 * the drive and the list of names, with ".." already applied, and resolveBelow then walks those
 * names on the host without regard to case. A missing last name only clears exists, while a
 * missing folder on the way sets error. setCurrentDirectory stores the names a resolution
 * returned, and later relative paths start from them.
 */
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
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

// The entry of `folder` that `name` names without regard to case: the exact
// name when it is there, else the first match in sorted order.
std::optional<std::string> matchEntry(const fs::path& folder, const std::string& name) {
    std::error_code error;
    // The status is that of a link itself, so a symbolic link whose target is gone still counts as
    // an entry.
    if (fs::symlink_status(folder / name, error).type() != fs::file_type::not_found && !error) return name;
    std::optional<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::string candidate = entry.path().filename().string();
        // Folder order is unspecified, so the smallest name wins to keep the choice repeatable:
        // for "readme.txt", "README.TXT" beats "Readme.txt" because 'E' sorts before 'e'.
        if (sameName(candidate, name) && (!found || candidate < *found)) found = candidate;
    }
    return found;
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// Splits a path at its separators, dropping "." and empty names.
std::vector<std::string> pathNames(std::string_view rest) {
    std::vector<std::string> names;
    while (!rest.empty()) {
        size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end])) end++;
        std::string name(rest.substr(0, end));
        // The last name has no separator after it, so the step is capped: "A\B" drops 2
        // characters, then 1.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (!name.empty() && name != ".") names.push_back(std::move(name));
    }
    return names;
}

// Walks `names` down from `folder`, each name matched without regard to
// case; every name but the last must be a folder there.
ResolvedPath resolveBelow(ResolvedPath result, fs::path folder, std::vector<std::string> names) {
    result.exists = true;
    for (size_t i = 0; i < names.size(); i++) {
        std::optional<std::string> match = matchEntry(folder, names[i]);
        bool last = i + 1 == names.size();
        // A caller must test error before exists, which may still be true from the names already
        // walked.
        if (!last && (!match || !isFolder(folder / *match))) {
            result.error = DOS_PATH_NOT_FOUND;
            return result;
        }
        // From here on the host's own spelling is used; a last name without a match keeps the
        // caller's spelling.
        if (match) names[i] = *match;
        result.exists = match.has_value();
        folder /= names[i];
    }
    // Without names the loop checked nothing, so the start folder itself is tested.
    if (names.empty() && !isFolder(folder)) result.exists = false;
    result.hostPath = folder.string();
    result.components = std::move(names);
    return result;
}
}  // namespace

ResolvedPath resolvePath(std::string_view dosPath) {
    ResolvedPath result;
    if (dosPath.empty()) {
        result.error = DOS_PATH_NOT_FOUND;
        return result;
    }
    if (dosPath[0] == '/') {
        // A host path: its names from the host's root, each ".." taking back
        // the name before it, found without regard to case as DOS names are.
        result.drive = 'Z';
        std::vector<std::string> names;
        for (std::string& name : pathNames(dosPath)) {
            if (name != "..") {
                names.push_back(std::move(name));
            } else if (!names.empty()) {
                // At the host's root a further ".." is ignored, so "/../a" means "/a"; on a drive
                // it is an error.
                names.pop_back();
            }
        }
        return resolveBelow(result, "/", std::move(names));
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
    // "C:X" starts from drive C's current directory, "C:\X" from its root.
    if (rest.empty() || !isSeparator(rest[0])) names = drive->second.currentDirectory;
    for (std::string& name : pathNames(rest)) {
        if (name != "..") {
            names.push_back(std::move(name));
            continue;
        }
        if (names.empty()) {  // above the drive's root folder
            result.error = DOS_PATH_NOT_FOUND;
            return result;
        }
        // ".." works on the names alone, before any host lookup, so in "A\..\B" the folder A need
        // not exist.
        names.pop_back();
    }
    return resolveBelow(result, drive->second.root, std::move(names));
}

void mapDrive(char letter, const std::string& hostDir) {
    char drive = char(std::toupper(uint8_t(letter)));
    if (hostDir.empty()) {
        dos().drives.erase(drive);
        return;
    }
    // Mapping a drive again also puts its current directory back to the root.
    dos().drives[drive] = DriveMapping{hostDir, {}};
}

bool setCurrentDirectory(const std::string& dosPath) {
    // The "Z:" prefix makes a host path name its drive, so the test below also makes Z current.
    std::string path = !dosPath.empty() && dosPath[0] == '/' ? "Z:" + dosPath : dosPath;
    ResolvedPath resolved = resolvePath(path);
    if (resolved.error || !resolved.exists || !isFolder(resolved.hostPath)) return false;
    dos().drives[resolved.drive].currentDirectory = resolved.components;
    if (path.size() >= 2 && path[1] == ':') setCurrentDrive(resolved.drive);
    return true;
}

void mapDefaultDrives(const MachineConfig& config) {
    if (!config.driveC.empty()) mapDrive('C', config.driveC);
    // setCurrentDirectory needs this entry, as it looks host paths up under Z.
    mapDrive('Z', "/");
}

}  // namespace platform
