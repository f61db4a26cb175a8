/*
 * Joins a snapshot's rows into text and compares it with a stored file, or writes that file when
 * the update variable is set.
 */
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string screenText(const Snapshot& shot) {
    std::string text;
    for (const std::string& row : shot.rows) text += row + "\n";
    return text;
}

void expectGolden(const Snapshot& shot, const std::string& name, const std::string& folder) {
    std::string path = std::string(DIZEROD_SOURCE_DIR) + "/tests/" + folder + "/golden/" + name + ".txt";
    if (std::getenv("DIZEROD_UPDATE_GOLDEN")) {
        std::ofstream(path) << screenText(shot);
        return;
    }
    std::ifstream file(path);
    std::stringstream expected;
    expected << file.rdbuf();
    // Reading through rdbuf leaves the stream's own state alone, so good() tells whether the file
    // opened.
    EXPECT_TRUE(file.good()) << "no golden screen " << path << "; the screen is:\n" << screenText(shot);
    EXPECT_EQ(screenText(shot), expected.str()) << "golden screen " << path;
}
