/*
 * Runs the index search as a program of an emulated PC and checks which records it probes, what it
 * returns and what it leaves in the popup state. Index bytes are built in memory and written to
 * drive C: as HELP.HDX; the helper search then opens the file, runs searchIndex and copies the
 * results out. The spy of HelpPc logs the seeks and reads on the watched handle, so a changed
 * probe order fails a test even when the right record is found. The later tests cover counting,
 * reading single records and the host's ranked placing.
 */
#include "helpdata/index_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "helpdata/popup_state.h"
#include "helpsource/index_order.h"
#include "platform/dos.h"
#include "tests/support/help_pc.h"

using namespace platform;
using namespace helpformat;
using namespace helpdata;

namespace {

struct Key {
    std::string key;
    uint8_t endRule = 0;
};

// Fields not set here stay zero, which also ends a short key. A key of HDX_KEY_SIZE characters or
// more fills the field and leaves no NUL.
std::string recordBytes(const std::string& key, uint32_t offset, uint8_t endRule, uint8_t mask = 0) {
    HelpIndexRecord record{};
    record.ctrlZMask = mask;
    record.topicOffset = offset;
    std::memcpy(record.key, key.data(), std::min<size_t>(key.size(), HDX_KEY_SIZE));
    record.endRule = endRule;
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// An index whose record n points at offset 100 * n.
std::string indexOf(const std::vector<Key>& keys) {
    // Nothing is sorted here: callers must list the keys in the order the search expects, which
    // ignores case. Record 2 gets offset 200, so an offset tells which record was read.
    std::string bytes;
    for (size_t i = 0; i < keys.size(); i++)
        bytes += recordBytes(keys[i].key, uint32_t(100 * (i + 1)), keys[i].endRule);
    return bytes;
}

// The -1 values show a run that ended before the search, since a failed ASSERT inside the lambda
// leaves only the lambda.
struct SearchOutcome {
    int result = -1;
    int recordNumber = -1;
    std::string key;
    std::string searchWord;
    int topicEndRule = -1;
};

// Searches `word` in the index held by `hdx`; the spy records the probes.
SearchOutcome search(HelpPc& pc, const std::string& hdx, const std::string& word, uint8_t endRuleBefore = 9) {
    pc.writeFile("HELP.HDX", hdx);
    SearchOutcome outcome;
    // The results are copied out inside the body, while the program's data segment is active.
    pc.run([&] {
        PopupState& state = popupState();
        const int handle = openOnC("HELP.HDX");
        // DOS programs start with handles 0 to 4 open on the standard devices, so a file gets a
        // higher one.
        ASSERT_GT(handle, 4);
        state.hdxHandle = uint16_t(handle);
        pc.spy.watchedHandle = handle;
        std::strcpy(state.searchWord, word.c_str());
        state.topicEndRule = endRuleBefore;
        outcome.result = searchIndex();
        outcome.recordNumber = int(int32_t(uint32_t(state.recordNumber)));
        // The length is bounded because a key of full width has no NUL in the field.
        outcome.key = std::string(state.record.key, strnlen(state.record.key, HDX_KEY_SIZE));
        outcome.searchWord = state.searchWord;
        outcome.topicEndRule = state.topicEndRule;
        dosClose(handle);
    });
    return outcome;
}

// PRINT and PRINTF share a prefix, and the longer one sits in the middle, where the first probe
// lands.
const std::vector<Key> FIVE = {{"ABS"}, {"PRINT"}, {"PRINTF"}, {"PUTS"}, {"STRCPY"}};
const std::string FULL_KEY = "ABCDEFGHIJKLMNOPQRS";  // 19 characters, no NUL in the field

// Each row pins the full probe sequence. For STRCPYX the exact pass and the prefix pass of length
// 7 both probe 3, 4, 5, 5, and the pass of length 6 stops at STRCPY after 3, 4, 5. In every row
// the expected record number is the last probe, on a miss as well as on a match.
TEST(SearchIndex, ProbeSequencesAndResults) {
    struct Case {
        const char* name;
        std::vector<Key> index;
        std::string word;
        int result;
        int recordNumber;
        std::vector<int> probes;
    } cases[] = {
        {"exact match after a prefix-matching probe", FIVE, "print", 1, 2, {3, 2}},
        {"PRINT is found although PRINTF is met first", FIVE, "PRINT", 1, 2, {3, 2}},
        {"prefix pass of length 5", FIVE, "PRINTX", 1, 3, {3, 4, 3, 3, 4, 3, 3}},
        {"nothing: ends at the last record", FIVE, "Z", 0, 5, {3, 4, 5, 5, 3, 4, 5, 5}},
        {"one-character word: one prefix pass", FIVE, "A", 1, 1, {3, 2, 1, 1, 3, 2, 1}},
        {"word longer than every key", FIVE, "STRCPYX", 1, 5, {3, 4, 5, 5, 3, 4, 5, 5, 3, 4, 5}},
        {"one record, found", {{"PUTS"}}, "puts", 1, 1, {1}},
        {"one record, other word", {{"PUTS"}}, "X", 0, 1, {1, 1}},
        {"two records: record 1 is compared", {{"ABS"}, {"PRINT"}}, "abs", 1, 1, {2, 1}},
        {"two records: prefix of record 1", {{"ABS"}, {"PRINT"}}, "AB", 1, 1, {2, 1, 2, 1}},
        {"two records: record 2", {{"ABS"}, {"PRINT"}}, "print", 1, 2, {2}},
        {"two records: beyond both", {{"ABS"}, {"PRINT"}}, "ZZ", 0, 2, {2, 2, 2, 2}},
        {"key stored in mixed case", {{"Abs"}, {"PrintF"}, {"puts"}}, "PRINTF", 1, 2, {2}},
        {"punctuation in keys", {{"AB-C"}, {"ab-c.1"}, {"AB-C.2"}}, "AB-C.1", 1, 2, {2}},
        {"key cut at its first non-word byte", {{"AB"}, {"CD x"}, {"EF"}}, "cd", 1, 2, {2}},
        {"full 19-character key", {{"A"}, {FULL_KEY}, {"Z"}}, "abcdefghijklmnopqrs", 1, 2, {2}},
        {"empty word: first pass only, no match", FIVE, "", 0, 1, {3, 2, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new PC for each case starts with an empty probe list and a zero read count.
        HelpPc pc;
        const SearchOutcome got = search(pc, indexOf(c.index), c.word);
        EXPECT_EQ(got.result, c.result);
        EXPECT_EQ(got.recordNumber, c.recordNumber);
        EXPECT_EQ(pc.spy.probes, c.probes);
        // Each probe costs one read, even when the same record is probed twice in a row.
        EXPECT_EQ(pc.spy.recordReads, int(c.probes.size()));
        EXPECT_TRUE(pc.errorBoxes.empty());
    }
}

TEST(SearchIndex, LeavesTheMatchUpperCasedAndTheFilePositionBehindIt) {
    HelpPc pc;
    pc.writeFile("HELP.HDX", indexOf({{"Abs"}, {"PrintF"}, {"puts"}}));
    pc.run([&] {
        PopupState& state = popupState();
        const int handle = openOnC("HELP.HDX");
        state.hdxHandle = uint16_t(handle);
        std::strcpy(state.searchWord, "printf");
        ASSERT_EQ(searchIndex(), 1);
        EXPECT_STREQ(state.record.key, "PRINTF");
        EXPECT_STREQ(state.searchWord, "PRINTF");
        EXPECT_EQ(uint32_t(state.record.topicOffset), 200u);
        EXPECT_EQ(int32_t(uint32_t(state.recordCount)), 3);
        // Record 2 takes up bytes 28 to 55, so position 56 shows that nothing was read or sought
        // after the match.
        EXPECT_EQ(dosSeek(handle, 0, SeekOrigin::Current), 2 * HDX_RECORD_SIZE);
    });
}

// The value 9 that search sets beforehand is one that neither match gives, so finding it
// afterwards proves that a miss did not write the field.
TEST(SearchIndex, EndRuleOfTheFoundRecord) {
    struct Case {
        const char* name;
        uint8_t endRule;
        std::string word;
        int topicEndRule;
    } cases[] = {
        {"end rule 5 gives 1", 5, "PUTS", 1},
        {"end rule 0 gives 0", 0, "PUTS", 0},
        {"a miss keeps the earlier value", 5, "ZZZ", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpPc pc;
        EXPECT_EQ(search(pc, indexOf({{"PUTS", c.endRule}}), c.word).topicEndRule, c.topicEndRule);
    }
}

// Twenty bytes are less than one 28-byte record, so the search must give up before it reads. The
// key press for the box has to be queued before the run, or the wait for it would fail the test.
TEST(SearchIndex, IndexWithoutAWholeRecordShowsFileFailure) {
    HelpPc pc;
    pc.answerErrorBoxes(1);
    const SearchOutcome got = search(pc, std::string(20, 'A'), "PUTS");
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(pc.spy.recordReads, 0);
    ASSERT_EQ(pc.errorBoxes.size(), 1u);
    EXPECT_NE(pc.errorBoxes[0].find("File failure"), std::string::npos);
}

TEST(SearchIndex, FailedRecordReadsShowTheirBoxAndTheSearchGoesOn) {
    struct Case {
        const char* name;
        uint8_t failingFunction;  // 42h seek or 3Fh read
        const char* message;
        // The spy counts a call before intercept can answer it. A failed seek is thus logged as a
        // probe with no read after it, while a short read still counts as a read.
        int unreadProbes;  // probes that read no record
    } cases[] = {
        {"seek fails", 0x42, "Read error on index", 1},
        {"short read", 0x3F, "Seek/Index failure", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpPc pc;
        pc.answerErrorBoxes(1);
        // The first probe (record 3) fails and the empty record left from
        // loading is compared: it lies below PRINT, the first pass ends
        // without a match and the prefix pass finds PRINTF.
        bool failed = false;
        pc.spy.intercept = [&](Regs& regs) {
            // Only the first matching call fails; later ones go through to DOS, so the search can
            // recover.
            if (failed || int(regs.bx) != pc.spy.watchedHandle || regs.ah() != c.failingFunction) return false;
            // Seeks from the current position or the file end are let through, as only a seek from
            // the start counts as a probe.
            if (regs.ah() == 0x42 && regs.al() != 0) return false;
            failed = true;
            if (regs.ah() == 0x42) {
                // DOS signals an error by the carry flag, with the error code in AX.
                regs.ax = 6;
                regs.setCarry(true);
            } else {
                // With carry clear the read counts as successful, so only comparing AX with the
                // requested size reveals the shortfall.
                regs.ax = 10;  // fewer than 28 bytes, nothing delivered
                regs.setCarry(false);
            }
            return true;
        };
        const SearchOutcome got = search(pc, indexOf(FIVE), "PRINT");
        EXPECT_EQ(got.result, 1);
        EXPECT_EQ(got.recordNumber, 3);
        EXPECT_EQ(pc.spy.probes.front(), 3);
        EXPECT_EQ(pc.spy.recordReads, int(pc.spy.probes.size()) - c.unreadProbes);
        ASSERT_EQ(pc.errorBoxes.size(), 1u);
        EXPECT_NE(pc.errorBoxes[0].find(c.message), std::string::npos);
    }
}

// Counting rounds down to whole records and stops at HDX_MAX_RECORDS: 57 bytes hold two records of
// 28 and one byte left over, which is ignored.
TEST(IndexRecords, CountAndReadBack) {
    struct Case {
        const char* name;
        uint64_t size;
        int count;
    } cases[] = {
        {"empty", 0, 0},
        {"27 bytes", 27, 0},
        {"57 bytes", 57, 2},
        {"largest index", uint64_t(HDX_MAX_RECORDS) * HDX_RECORD_SIZE, HDX_MAX_RECORDS},
        {"beyond the numbering", uint64_t(HDX_MAX_RECORDS + 10) * HDX_RECORD_SIZE, HDX_MAX_RECORDS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HelpPc pc;
        pc.writeFile("HELP.HDX", "");
        // Only the file's length matters to the count, so the file is stretched rather than filled
        // with records.
        std::filesystem::resize_file(pc.driveC / "HELP.HDX", c.size);
        pc.run([&] {
            const int handle = openOnC("HELP.HDX");
            EXPECT_EQ(countIndexRecords(handle), c.count);
            // Counting leaves the position at the file end, so a caller must seek before it reads
            // a record.
            EXPECT_EQ(dosSeek(handle, 0, SeekOrigin::Current), int32_t(c.size));
            dosClose(handle);
        });
    }

    HelpPc pc;
    // Each set bit of the mask makes the offset byte of the same number, counted from the lowest,
    // read back as 0x1A. Mask 0x0F replaces all four bytes, whatever was stored; mask 0x06
    // replaces bytes 1 and 2, turning 0 into 0x001A1A00.
    pc.writeFile("HELP.HDX", recordBytes("A", 0x12345678, 0, 0x0F) + recordBytes("B", 0x00000000, 0, 0x06));
    pc.run([&] {
        PopupState& state = popupState();
        state.hdxHandle = uint16_t(openOnC("HELP.HDX"));
        state.recordNumber = 1;
        readIndexRecord();
        EXPECT_EQ(uint32_t(state.record.topicOffset), 0x1A1A1A1Au);
        state.recordNumber = 2;
        readIndexRecord();
        EXPECT_EQ(uint32_t(state.record.topicOffset), 0x001A1A00u);
        EXPECT_EQ(dosSeek(fileHandle(state.hdxHandle), 0, SeekOrigin::Current), 2 * HDX_RECORD_SIZE);
    });
}

// The failed first probe tested above compares the record as it was loaded, so its expected result
// depends on these zeros.
TEST(PopupState, AllZeroWhenLoaded) {
    HelpPc pc;
    pc.run([] {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&popupState());
        for (size_t i = 0; i < sizeof(PopupState); i++) EXPECT_EQ(bytes[i], 0) << "byte " << i;
    });
}

// The host's placing of a key's records (helpsource::rankedIndex) agrees
// with the program's search: for runs of every length at every place in
// indexes of several sizes, the search meets the record ranked first.
TEST(SearchIndex, MeetsTheRecordTheRankedIndexPutsFirst) {
    for (int size : {2, 3, 4, 7, 12, 25}) {
        for (int runLength = 2; runLength <= std::min(size, 5); runLength++) {
            for (int runStart = 0; runStart + runLength <= size; runStart++) {
                std::vector<helpsource::RankedKey> records;
                for (int i = 0; i < size; i++) {
                    const bool inRun = i >= runStart && i < runStart + runLength;
                    // Adding 100 keeps the numbers at three digits, so the text order of the keys
                    // equals their numeric order, and RUN sorts between the A and Z keys.
                    const std::string key = inRun ? "RUN" : (i < runStart ? "A" : "Z") + std::to_string(100 + i);
                    // The run's ranks count down, so the best is given last.
                    records.push_back({key, uint32_t(100 * (i + 1)), 0, {inRun ? runStart + runLength - i : 0}});
                }
                SCOPED_TRACE("size " + std::to_string(size) + ", run of " + std::to_string(runLength) + " at " +
                             std::to_string(runStart));
                HelpPc pc;
                pc.writeFile("HELP.HDX", helpsource::rankedIndex(records));
                pc.run([&] {
                    PopupState& state = popupState();
                    state.hdxHandle = uint16_t(openOnC("HELP.HDX"));
                    std::strcpy(state.searchWord, "RUN");
                    ASSERT_EQ(searchIndex(), 1);
                    // The lowest rank is the best. For a run of 3 starting at 1, records i = 1, 2,
                    // 3 have ranks 3, 2, 1, so the one with offset 400 must be met.
                    EXPECT_EQ(uint32_t(state.record.topicOffset), uint32_t(100 * (runStart + runLength)));
                    dosClose(state.hdxHandle);
                });
            }
        }
    }
}

}  // namespace
