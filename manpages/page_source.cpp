#include "manpages/page_source.h"

#include <zlib.h>

#include <array>
#include <cstdio>

#include "manpages/file_replace.h"
#include "unicode/utf8.h"

namespace manpages {

namespace fs = std::filesystem;

namespace {

// Deeper .so nesting than any page has is a loop.
constexpr int SO_DEPTH_LIMIT = 8;
// More than any page reads; a few files that read each other many times
// over would otherwise grow the text without end.
constexpr size_t SO_FILES_LIMIT = 256;
// No page comes near it; it stops a compressed bomb.
constexpr size_t PAGE_BYTES_LIMIT = 64u << 20;

constexpr const char* SO_SUFFIXES[] = {"", ".gz"};

bool startsWith(const std::string& bytes, std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; }

// The magic numbers of bzip2, xz, lzma, compress, zstd and lzip.
bool otherCompression(const std::string& bytes) {
    static constexpr std::array<std::string_view, 6> MAGICS = {"BZh",
                                                               "\xFD"
                                                               "7zXZ",
                                                               std::string_view("\x5D\x00\x00", 3),
                                                               "\x1F\x9D",
                                                               "\x28\xB5\x2F\xFD",
                                                               "LZIP"};
    for (std::string_view magic : MAGICS) {
        if (startsWith(bytes, magic)) return true;
    }
    return false;
}

std::optional<std::string> gunzip(const std::string& bytes) {
    z_stream stream{};
    // 16 + 15: a gzip header, the largest window.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    std::string out;
    std::array<char, 65536> buffer;
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer.data(), buffer.size() - stream.avail_out);
        if (out.size() > PAGE_BYTES_LIMIT) status = Z_MEM_ERROR;
        // Concatenated members, as gzip -d reads them.
        if (status == Z_STREAM_END && stream.avail_in > 0 && inflateReset(&stream) == Z_OK) status = Z_OK;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// The file a .so request names, in `root`: as given, then compressed, as
// man looks.
SoReader soFilesIn(const fs::path& root) {
    return [root](const std::string& name) -> std::optional<std::pair<fs::path, std::string>> {
        const fs::path base = fs::path(name).is_absolute() ? fs::path(name) : root / name;
        for (const char* suffix : SO_SUFFIXES) {
            fs::path candidate = base;
            candidate += suffix;
            std::error_code error;
            if (!fs::is_regular_file(candidate, error)) continue;
            std::optional<std::string> bytes = readPageBytes(candidate);
            if (!bytes) return std::nullopt;
            return std::pair{candidate, std::move(*bytes)};
        }
        return std::nullopt;
    };
}

// The name of a ".so name" line; empty when it is no such line.
std::string soName(std::string_view line) {
    if (line.size() < 4 || (line[0] != '.' && line[0] != '\'') || line.compare(1, 2, "so") != 0) return {};
    if (line[3] != ' ' && line[3] != '\t') return {};
    size_t from = 3;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) from++;
    size_t to = line.size();
    while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t' || line[to - 1] == '\r')) to--;
    return std::string(line.substr(from, to - from));
}

// The bytes with every .so line replaced by its file's bytes, recursively.
// `strict`: a .so file that cannot be read fails the whole; otherwise its
// line stays as it was. Past the limits of files and bytes, false.
bool inlineSo(const std::string& bytes, const SoReader& readSo, int depth, bool strict, std::string& out,
              std::vector<fs::path>& included) {
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        end = end == std::string::npos ? bytes.size() : end + 1;
        const std::string_view line(bytes.data() + at, end - at);
        const std::string name = soName(line.substr(0, line.size() - (line.back() == '\n' ? 1 : 0)));
        at = end;
        if (name.empty()) {
            out += line;
            continue;
        }
        const auto inner = depth < SO_DEPTH_LIMIT ? readSo(name) : std::nullopt;
        if (!inner) {
            if (strict) return false;
            out += line;
            continue;
        }
        included.push_back(inner->first);
        if (included.size() > SO_FILES_LIMIT || out.size() + inner->second.size() > PAGE_BYTES_LIMIT) return false;
        if (!inlineSo(inner->second, readSo, depth + 1, strict, out, included)) return false;
        if (!out.empty() && out.back() != '\n') out += '\n';
    }
    return true;
}

// UTF-8 text with every character beyond ASCII as \[uXXXX]; none when it is
// not UTF-8. A leading byte order mark goes.
std::optional<std::string> escapeBeyondAscii(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    std::string out;
    out.reserve(bytes.size());
    size_t at = 0;
    while (at < bytes.size()) {
        const uint8_t byte = uint8_t(bytes[at]);
        if (byte < 0x80) {
            out += char(byte);
            at++;
            continue;
        }
        const unicode::Utf8Char decoded = unicode::decodeUtf8(bytes.substr(at));
        if (decoded.status != unicode::Utf8Status::Valid) return std::nullopt;
        // A soft hyphen is the place a word may break, as groff writes it.
        constexpr char32_t SOFT_HYPHEN = 0xAD;
        char escape[16];
        std::snprintf(escape, sizeof escape, "\\[u%04X]", unsigned(decoded.codePoint));
        out += decoded.codePoint == SOFT_HYPHEN ? "\\%" : escape;
        at += decoded.length;
    }
    return out;
}

// The letters of a first line "'\" te", which man reads as preprocessors.
std::optional<std::string> preprocessorLine(const std::string& bytes) {
    constexpr std::string_view COOKIE = "'\\\" ";
    if (!startsWith(bytes, COOKIE)) return std::nullopt;
    std::string letters;
    for (size_t i = COOKIE.size(); i < bytes.size() && bytes[i] >= 'a' && bytes[i] <= 'z'; i++) letters += bytes[i];
    return letters;
}

}  // namespace

std::optional<std::string> decompressedPage(std::string bytes) {
    if (startsWith(bytes, "\x1F\x8B")) return gunzip(bytes);
    if (otherCompression(bytes)) return std::nullopt;
    return bytes;
}

std::optional<std::string> readPageBytes(const fs::path& file) {
    std::optional<std::string> bytes = readFile(file);
    if (!bytes) return std::nullopt;
    return decompressedPage(std::move(*bytes));
}

std::optional<PageSource> preparePageSource(const std::string& bytes, const SoReader& readSo) {
    PageSource source;
    std::string inlined;
    if (!inlineSo(bytes, readSo, 0, true, inlined, source.included)) return std::nullopt;
    std::optional<std::string> text = escapeBeyondAscii(inlined);
    if (!text) return std::nullopt;
    source.text = std::move(*text);
    source.preprocessors = preprocessorLine(bytes).value_or("t");
    return source;
}

std::optional<PageSource> readPageSource(const fs::path& file, const fs::path& root) {
    const std::optional<std::string> bytes = readPageBytes(file);
    if (!bytes) return std::nullopt;
    return preparePageSource(*bytes, soFilesIn(root));
}

std::vector<fs::path> includedFiles(const fs::path& file, const fs::path& root) {
    std::vector<fs::path> included;
    const std::optional<std::string> bytes = readPageBytes(file);
    std::string ignored;
    if (bytes) inlineSo(*bytes, soFilesIn(root), 0, false, ignored, included);
    return included;
}

}  // namespace manpages
