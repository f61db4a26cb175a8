// Whole host files, read and written as bytes.
#pragma once
#include <filesystem>
#include <string>

// What the file holds; empty when it cannot be read.
std::string readHostFile(const std::filesystem::path& path);
// Writes the file, creating its folders first; an existing one is replaced.
void writeHostFile(const std::filesystem::path& path, const std::string& content);
