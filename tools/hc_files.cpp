#include "tools/hc_files.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "tools/hc_report.h"

namespace hc {

namespace {

char toLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (toLower(a[i]) != toLower(b[i])) return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

bool writeFileInPlace(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::path partial = path;
    partial += ".part" + std::to_string(::getpid());
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int failure = writeAll(fd, bytes) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::rename(partial.c_str(), path.c_str()) != 0) failure = errno;
    if (failure != 0) {
        ::unlink(partial.c_str());
        errno = failure;
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> hdxNameFor(const std::filesystem::path& helpPath) {
    const std::string extension = helpPath.extension().string();
    if (!sameIgnoringCase(extension, ".hlp")) return std::nullopt;
    std::string replaced = ".";
    const char lower[] = "hdx";
    for (int i = 0; i < 3; i++) {
        const bool upper = extension[size_t(i) + 1] >= 'A' && extension[size_t(i) + 1] <= 'Z';
        replaced += upper ? char(lower[i] - 'a' + 'A') : lower[i];
    }
    std::filesystem::path hdx = helpPath;
    hdx.replace_extension(replaced);
    return hdx;
}

std::optional<std::filesystem::path> findHdxFor(const std::filesystem::path& helpPath) {
    const auto named = hdxNameFor(helpPath);
    if (!named) return std::nullopt;
    std::error_code error;
    if (std::filesystem::exists(*named, error)) return named;
    const std::filesystem::path folder = named->has_parent_path() ? named->parent_path() : ".";
    const std::string wanted = named->filename().string();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (sameIgnoringCase(entry.path().filename().string(), wanted)) {
            return named->parent_path() / entry.path().filename();
        }
    }
    return named;
}

bool writePair(const helpdata::HelpFiles& files, const std::filesystem::path& help, const std::filesystem::path& hdx) {
    for (const auto& [path, bytes] : {std::pair{help, &files.help}, std::pair{hdx, &files.hdx}}) {
        if (!writeFileInPlace(path, *bytes)) {
            reportFile(path, std::string("cannot write: ") + std::strerror(errno));
            return false;
        }
    }
    return true;
}

}  // namespace hc
