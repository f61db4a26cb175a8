// A page file made ready for the formatter here: decompression, .so
// requests, characters beyond ASCII and the preprocessor line, and the
// pages that are left to man because they cannot be prepared as it would.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "manpages/page_source.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct PageSourceTest : ::testing::Test {
    TempFolder root;

    // An existing file is overwritten, which lets the tests reuse man1/a.1 for one page after
    // another.
    fs::path write(const std::string& name, const std::string& bytes) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << bytes;
        return root / name;
    }
    // Each part a gzip member of its own, as gzip writes concatenated files.
    fs::path writeGzip(const std::string& name, const std::vector<std::string>& members) {
        fs::create_directories((root / name).parent_path());
        // Empties the file first, because the gzopen calls below append and would otherwise add to
        // an older file of that name.
        std::ofstream(root / name, std::ios::binary);
        for (const std::string& member : members) {
            // Opening for append and closing again ends one gzip member, so the loop leaves as
            // many members as there are strings.
            gzFile file = gzopen((root / name).c_str(), "ab");
            gzwrite(file, member.data(), unsigned(member.size()));
            gzclose(file);
        }
        return root / name;
    }
};

TEST_F(PageSourceTest, WhatTheFormatterReads) {
    write("man7/inner.7", ".SH INNER\ninner text\n");
    // The text has no final line feed, yet the expected result has one after "middle text";
    // without it the next request would be glued to that line.
    writeGzip("man7/middle.7.gz", {".so man7/inner.7\nmiddle text"});
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
        // The letters come from the page's first line if it is a preprocessor line, as "te" does,
        // and are "t" otherwise.
        std::string preprocessors;
    } cases[] = {
        {"plain", ".TH A 1\nText.\n", ".TH A 1\nText.\n", "t"},
        {".so, compressed and nested, found as man looks", ".TH A 1\n.so man7/middle.7\n'so  man7/inner.7 \nend\n",
         ".TH A 1\n.SH INNER\ninner text\nmiddle text\n.SH INNER\ninner text\nend\n", "t"},
        {"characters beyond ASCII",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9 \xF0\x9F\x98\x80 soft\xC2\xADhyphen\n",
         "caf\\[u00E9] \\[u1F600] soft\\%hyphen\n", "t"},
        {"preprocessor line", "'\\\" te\n.TH A 1\n", "'\\\" te\n.TH A 1\n", "te"},
        {"a line that only looks like .so", ".sofa\n.so\n", ".sofa\n.so\n", "t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row with nested requests asks for man7/middle.7 and gets the .gz file. inner.7 is
        // read twice there, which is allowed: a repeat alone is not a loop.
        const std::optional<manpages::PageSource> source =
            manpages::readPageSource(write("man1/a.1", c.bytes), root.path());
        ASSERT_TRUE(source.has_value());
        EXPECT_EQ(source->text, c.text);
        EXPECT_EQ(source->preprocessors, c.preprocessors);
    }
    const auto nested = manpages::readPageSource(write("man1/a.1", ".so man7/middle.7\n"), root.path());
    ASSERT_TRUE(nested.has_value());
    // Names are those found on disk, .gz included, with a file listed before the ones it reads
    // itself.
    EXPECT_EQ(nested->included, (std::vector<fs::path>{root / "man7/middle.7.gz", root / "man7/inner.7"}));

    const auto gzipped =
        manpages::readPageSource(writeGzip("man1/z.1.gz", {".TH Z 1\n", "second member\n"}), root.path());
    ASSERT_TRUE(gzipped.has_value());
    // Stopping at the end of the first member would lose the second line.
    EXPECT_EQ(gzipped->text, ".TH Z 1\nsecond member\n");
}

TEST_F(PageSourceTest, WhatIsLeftToMan) {
    // Written ahead of the table, whose row for it only gives the path.
    write("man1/loop.1", ".so man1/loop.1\n");
    const struct {
        const char* what;
        fs::path file;
    } cases[] = {
        {"a .so file that is missing", write("man1/a.1", ".TH A 1\n.so man1/missing.1\n")},
        {".so without end", root / "man1/loop.1"},
        {"not UTF-8", write("man1/b.1", "caf\xE9\n")},
        {"bzip2", write("man1/c.1.bz2", "BZh91AY&SY")},
        {"xz", write("man1/d.1.xz",
                     "\xFD"
                     "7zXZ")},
        {"a damaged gzip file", write("man1/e.1.gz", "\x1F\x8B\x08\x00garbage")},
        {"no file", root / "man1/none.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // None of these is an error to report: an empty result is the answer that leaves the page
        // to man.
        EXPECT_FALSE(manpages::readPageSource(c.file, root.path()).has_value());
    }
    // Files that read each other many times over stop at a limit.
    const fs::path twice = write("man1/twice.1", ".so man1/twice.1\n.so man1/twice.1\n");
    // Two requests per file double at each level, reaching 1024 after ten, so a limit on depth
    // alone would come too late.
    EXPECT_LE(manpages::includedFiles(twice, root.path()).size(), 257u);
    // What a rendering by man depends on: the .so files that can be read.
    write("man7/inner.7", "inner\n");
    // The missing file is passed over and the readable one still listed, whereas readPageSource
    // gives up on a page with a missing .so file.
    EXPECT_EQ(manpages::includedFiles(write("man1/f.1", ".so man7/inner.7\n.so man7/gone.7\n"), root.path()),
              (std::vector<fs::path>{root / "man7/inner.7"}));
}

}  // namespace
