#include "platform/bundled_files.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string bundledDriveC() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path folder = exe.parent_path().parent_path() / "share" / "dizerod" / "drive_c";
    return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

}  // namespace platform
