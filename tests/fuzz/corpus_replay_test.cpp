// Every input kept in a fuzz target's corpus, seeds and the inputs of faults
// found and fixed alike, run through the target's entry in a normal build.
#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/fuzz_failure.h"
#include "fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> corpusFiles(const std::string& target) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(fs::path(DIZEROD_SOURCE_DIR) / "fuzz" / "corpus" / target))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CorpusReplay : public testing::TestWithParam<FuzzTarget> {};

}  // namespace

// Test names and messages show a target by its name.
void PrintTo(const FuzzTarget& target, std::ostream* os) { *os << target.name; }

namespace {

TEST_P(CorpusReplay, EveryInputRunsWithItsPropertiesHolding) {
    const FuzzTarget& target = GetParam();
    std::vector<fs::path> files = corpusFiles(target.name);
    EXPECT_FALSE(files.empty()) << "no corpus for " << target.name;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            target.entry(bytes.data(), bytes.size());
        } catch (const std::exception& error) {
            ADD_FAILURE() << file.filename().string() << ": " << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, CorpusReplay, testing::ValuesIn(fuzzTargets()),
                         [](const testing::TestParamInfo<FuzzTarget>& target) { return target.param.name; });

}  // namespace
