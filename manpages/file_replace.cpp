/*
 * Writes a file by filling a sibling file and renaming it over the target, and reads a file back
 * whole. The two-part form only wraps its bytes in a callback for the general form, which does the
 * work on disk. Failure comes back as false or an empty optional, without a reason.
 */
#include "manpages/file_replace.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace manpages {

bool replaceFile(const std::filesystem::path& path, std::string_view first, std::string_view second) {
    return replaceFileWith(path, [&](std::ostream& out) {
        out.write(first.data(), std::streamsize(first.size()));
        out.write(second.data(), std::streamsize(second.size()));
    });
}

bool replaceFileWith(const std::filesystem::path& path, const std::function<void(std::ostream&)>& write) {
    // A name of this process's own: two sessions may write the same file.
    const std::filesystem::path partial = path.string() + ".part" + std::to_string(::getpid());
    std::error_code error;
    {
        // Large writes: a store is tens of megabytes.
        std::vector<char> buffer(1 << 20);
        std::ofstream out;
        // Set before open, as a later call may be ignored; the buffer is declared first so that it
        // outlives the stream.
        out.rdbuf()->pubsetbuf(buffer.data(), std::streamsize(buffer.size()));
        out.open(partial, std::ios::binary | std::ios::trunc);
        write(out);
        out.flush();
        // A failed open sets the stream's state too, so this one test covers opening, writing and
        // flushing.
        if (!out) {
            std::filesystem::remove(partial, error);
            return false;
        }
    }
    std::filesystem::rename(partial, path, error);
    return !error;
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace manpages
