/*
 * Builds the installed layout in a temporary folder: the folders come first, then the executable
 * is copied, while drive_c is a link to the built one.
 */
#include "tests/support/installed_copy.h"

InstalledCopy::InstalledCopy() {
    std::filesystem::path built(DIZEROD_BINARY_DIR);
    std::filesystem::create_directories(exe.parent_path());
    std::filesystem::create_directories(root / "share" / "dizerod");
    std::filesystem::copy_file(built / "bin" / "dizerod", exe);
    std::filesystem::create_directory_symlink(built / "share" / "dizerod" / "drive_c",
                                              root / "share" / "dizerod" / "drive_c");
}
