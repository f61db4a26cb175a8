// Whole host files, read and written as bytes, and waited for.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>

// What the file holds; empty when it cannot be read.
std::string readHostFile(const std::filesystem::path& path);
// Writes the file, creating its folders first; an existing one is replaced.
void writeHostFile(const std::filesystem::path& path, const std::string& content);
// Waits up to `limit` for the file to be there (made, or moved there);
// false when it did not come. Its folder must exist.
bool waitForHostFile(const std::filesystem::path& path, std::chrono::milliseconds limit);
