// Stored renderings between builds: a page is formatted again when it, a
// file its .so requests read, or the English page it fell back to changed,
// also across a save and a load of the store.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "manpages/man_import.h"
#include "manpages/page_store.h"
#include "tests/manpages/man_folder.h"

namespace {

namespace fs = std::filesystem;

// Both folders last for a whole test, so each build() sees the pages as the test left them and the
// store that the build before it saved. The stamp is the same at load and save, so only changes to
// the pages can make a stored rendering go stale.
struct PageStoreTest : ::testing::Test {
    ManFolder man;
    TempFolder cache;
    const std::string stamp = "test stamp";

    // An import that starts from the saved store and saves it again.
    manpages::ImportResult build(const std::string& language = "") {
        manpages::PageStore store = manpages::PageStore::load(cache / "store", stamp);
        manpages::ImportRequest request;
        request.roots = {man.root};
        request.sections = {"1"};
        request.language = language;
        request.jobs = 2;
        request.store = &store;
        manpages::ImportResult result = manpages::importManPages(request);
        EXPECT_TRUE(store.save(cache / "store", stamp));
        return result;
    }
    bool shows(const manpages::ImportResult& result, const std::string& text) {
        return result.files.help.find(text) != std::string::npos;
    }
};

TEST_F(PageStoreTest, ChangedSoFilesAreFormattedAgain) {
    man.page("shared.7", "Old shared text.\n");
    man.page("user.1", ".TH USER 1\n.SH NAME\nuser \\- reads a shared part\n.SH TEXT\n.so man7/shared.7\n");
    man.page("plain.1", "plain \\- no shared part", "Plain.");
    const manpages::ImportResult first = build();
    ASSERT_EQ(first.error, "");
    // Two, not three: only section 1 is imported, and the section 7 page comes in as text inside
    // user.1.
    EXPECT_EQ(first.counts.formatted, 2);
    EXPECT_TRUE(shows(first, "Old shared text."));

    EXPECT_EQ(build().counts.formatted, 0);

    man.page("shared.7", "New shared text, a little longer.\n");
    const manpages::ImportResult changed = build();
    // Only user.1 reads the shared file; plain.1 still comes from the store.
    EXPECT_EQ(changed.counts.formatted, 1);
    EXPECT_TRUE(shows(changed, "New shared text"));

    // A file that has gone counts as changed too: user.1 is formatted again although its own text
    // is the same.
    fs::remove(man.root / "man7/shared.7");
    EXPECT_EQ(build().counts.formatted, 1);
}

TEST_F(PageStoreTest, TheEnglishPageALanguagesPageFellBackToCounts) {
    man.page("greet.1", "greet \\- say hello", "Hello.");
    fs::create_directories(man.root / "ru/man1");
    // This page has a NAME section and nothing more, and the import is expected to show the
    // English text in its place.
    std::ofstream(man.root / "ru/man1/greet.1", std::ios::binary)
        << ".TH GREET 1\n.SH NAME\ngreet \\- \xd0\xbf\xd1\x80\xd0\xb8\n";
    const manpages::ImportResult first = build("ru_RU.UTF-8");
    ASSERT_EQ(first.error, "");
    EXPECT_TRUE(shows(first, "say hello"));

    // The ru file stays untouched, so only the English page's change can cause the one formatting
    // counted below.
    man.page("greet.1", "greet \\- say hello again", "Hello.");
    const manpages::ImportResult changed = build("ru_RU.UTF-8");
    EXPECT_EQ(changed.counts.formatted, 1);
    EXPECT_TRUE(shows(changed, "say hello again"));
}

}  // namespace
