/*
 * Looks for the drive folder relative to the executable: /opt/bin/prog leads to
 * /opt/share/dizerod/drive_c.
 */
#include "platform/bundled_files.h"

#include <filesystem>
#include <system_error>

#include "platform/own_executable.h"

namespace platform {

std::string bundledDriveC() {
    std::string exe = ownExecutablePath();
    if (exe.empty()) return {};
    std::error_code error;
    std::filesystem::path folder =
        std::filesystem::path(exe).parent_path().parent_path() / "share" / "dizerod" / "drive_c";
    // Passing the error code makes a failed check give an empty string instead of throwing.
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

}  // namespace platform
