/*
 * Gives a program's data loader a function that reads byte ranges of its executable, sharing one
 * open stream among its copies.
 */
#include <fstream>
#include <memory>

#include "platform/process.h"

namespace platform {

ExecutableReader executableReader(const std::string& hostPath) {
    if (hostPath.empty()) return [](uint64_t, size_t) { return std::vector<uint8_t>(); };
    auto file = std::make_shared<std::ifstream>(hostPath, std::ios::binary);
    return [file](uint64_t offset, size_t count) {
        std::vector<uint8_t> bytes(count);
        // An earlier read past the end leaves failbit set, which would make seekg fail.
        file->clear();
        if (!file->seekg(std::streamoff(offset))) return std::vector<uint8_t>();
        file->read(reinterpret_cast<char*>(bytes.data()), std::streamsize(count));
        bytes.resize(size_t(file->gcount()));
        return bytes;
    };
}

}  // namespace platform
