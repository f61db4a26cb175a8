/*
 * Moves file contents in pieces of about a mebibyte and finds the index name that belongs to a
 * Help file. Reading passes each piece to a callback, and readWholeFile only joins those pieces.
 * Writing collects bytes in PartialFile, whose first failure is kept and stops later writes until
 * commit reports it through errno. Callers must call commit, since the destructor otherwise
 * deletes what was written. writePair puts two such writes in a row and stops at the first that
 * fails.
 */
#include "tools/hc_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

#include "tools/hc_report.h"

namespace hc {

namespace {

constexpr size_t READ_PIECE = 1 << 20;
constexpr size_t WRITE_PIECE = 1 << 20;

// Only A to Z change, whatever the locale; other bytes must match exactly.
char toLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        if (toLower(a[i]) != toLower(b[i])) return false;
    }
    return true;
}

// write may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// what is done. On failure errno is left for the caller.
bool writeAll(int fd, std::string_view bytes) {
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

bool readFileInPieces(const std::filesystem::path& path, const std::function<void(std::string_view)>& take) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        errno = EISDIR;  // the stream would open it and fail with none set
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string piece(READ_PIECE, '\0');
    while (in) {
        in.read(piece.data(), std::streamsize(piece.size()));
        // Only bad means a read error. The last, short read sets eof and fail too, yet its bytes
        // must still be handed over. An empty file gives no piece and counts as read.
        if (in.bad()) return false;
        if (in.gcount() > 0) take(std::string_view(piece.data(), size_t(in.gcount())));
    }
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    std::string bytes;
    if (!readFileInPieces(path, [&bytes](std::string_view piece) { bytes += piece; })) return std::nullopt;
    return bytes;
}

// partial_ copies path_, not the moved-from parameter, which relies on path_ being declared first.
// The name stays in the same folder so that rename does not cross file systems, and O_EXCL refuses
// a name already there.
PartialFile::PartialFile(std::filesystem::path path) : path_(std::move(path)), partial_(path_) {
    partial_ += ".part" + std::to_string(::getpid());
    fd_ = ::open(partial_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) failure_ = errno;
}

PartialFile::~PartialFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    ::unlink(partial_.c_str());
}

bool PartialFile::flush() {
    if (failure_ == 0 && !writeAll(fd_, buffer_)) failure_ = errno;
    // The buffer is emptied on failure too, as nothing more will be written.
    buffer_.clear();
    return failure_ == 0;
}

void PartialFile::write(std::string_view bytes) {
    if (failure_ != 0) return;
    // The buffer stays below WRITE_PIECE. With 600,000 bytes held and 500,000 new, the sum passes
    // 1,048,576, so the held bytes go out first and the new ones follow directly, in order.
    if (buffer_.size() + bytes.size() < WRITE_PIECE) {
        buffer_ += bytes;
    } else if (flush() && !writeAll(fd_, bytes)) {
        failure_ = errno;
    }
}

bool PartialFile::commit() {
    if (fd_ >= 0) {
        // The data is forced to disk before the rename, so the final name does not come to stand
        // for contents still unwritten.
        if (flush() && ::fsync(fd_) != 0) failure_ = errno;
        if (::close(fd_) != 0 && failure_ == 0) failure_ = errno;
        fd_ = -1;
        if (failure_ == 0 && ::rename(partial_.c_str(), path_.c_str()) != 0) failure_ = errno;
        if (failure_ != 0) ::unlink(partial_.c_str());
    }
    // close and unlink may have changed errno, so the first failure is put back.
    errno = failure_;
    return failure_ == 0;
}

bool writeFileInPlace(const std::filesystem::path& path, const std::string& bytes) {
    PartialFile file(path);
    file.write(bytes);
    return file.commit();
}

std::optional<std::filesystem::path> hdxNameFor(const std::filesystem::path& helpPath) {
    const std::string extension = helpPath.extension().string();
    if (!sameIgnoringCase(extension, ".hlp")) return std::nullopt;
    std::string replaced = ".";
    const char lower[] = "hdx";
    for (int i = 0; i < 3; i++) {
        // The index skips the dot, and the match with ".hlp" guarantees three letters after it.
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
            // Joining with the original parent path keeps a bare name bare, without the "." used
            // for the search.
            return named->parent_path() / entry.path().filename();
        }
    }
    // With no match the missing name is returned, so the caller's read fails and can report it.
    return named;
}

bool writePair(const helpsource::HelpFiles& files, const std::filesystem::path& help,
               const std::filesystem::path& hdx) {
    for (const auto& [path, bytes] : {std::pair{help, &files.help}, std::pair{hdx, &files.hdx}}) {
        if (!writeFileInPlace(path, *bytes)) {
            reportFile(path, std::string("cannot write: ") + std::strerror(errno));
            return false;
        }
    }
    return true;
}

}  // namespace hc
