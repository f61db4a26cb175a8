// A copy of the built dizerod laid out as installed, for starts with
// options (each rewrites its executable); drive C: is the built one's.
#pragma once
#include <filesystem>

#include "tests/support/temp_folder.h"

struct InstalledCopy {
    TempFolder folder;
    std::filesystem::path root = folder.path();
    std::filesystem::path exe = root / "bin" / "dizerod";
    InstalledCopy();
};
