// A page file's preparation for the formatter on any bytes: decompression,
// .so requests (one to a file of the input's own, one to the page itself,
// one to a file that cannot be read) and the escapes of characters beyond
// ASCII.
//
// Input: the length of the other file (a byte), its bytes, then the page's.
//
// Checked: the text is ASCII; a page of ASCII without .so requests is its
// own text; the files read are within the limit, and none for a page that
// makes none.
#include <string>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_targets.h"
#include "manpages/page_source.h"

using namespace manpages;

namespace {

constexpr size_t FILES_READ_LIMIT = 256;

bool mentionsSo(const std::string& bytes) { return bytes.find("so") != std::string::npos; }

}  // namespace

int fuzzPageSource(const uint8_t* data, size_t size) {
    FuzzInput in{data, size};
    const std::string other = in.bytes(in.byte());
    const std::optional<std::string> page = decompressedPage(in.rest());
    if (!page) return 0;
    const SoReader readSo =
        [&](const std::string& name) -> std::optional<std::pair<std::filesystem::path, std::string>> {
        if (name.rfind("page", 0) == 0) return std::pair{std::filesystem::path("page"), *page};
        if (name.rfind("missing", 0) == 0) return std::nullopt;
        return std::pair{std::filesystem::path("other"), other};
    };
    const std::optional<PageSource> source = preparePageSource(*page, readSo);
    if (!source) return 0;
    for (char c : source->text) fuzzCheck(uint8_t(c) < 0x80, "the text holds a byte beyond ASCII");
    fuzzCheck(source->included.size() <= FILES_READ_LIMIT + 1, "more files read than the limit");
    bool ascii = true;
    for (char c : *page) ascii = ascii && uint8_t(c) < 0x80;
    if (!mentionsSo(*page)) {
        fuzzCheck(source->included.empty(), "files read for a page without .so requests");
        if (ascii) fuzzCheck(source->text == *page, "a page of ASCII changed");
    }
    return 0;
}
