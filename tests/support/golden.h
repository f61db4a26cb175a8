// Whole screens compared with expected text files (tests/<folder>/golden/),
// one screen row a line, as screenRows() gives them. A missing or differing
// file fails the test and prints the screen as it is; with
// DIZEROD_UPDATE_GOLDEN set in the environment the file is written instead,
// to be reviewed before it is committed.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "popup_rig.h"

using namespace platform;

inline std::string screenText(const Snapshot& shot) {
    std::string text;
    for (const std::string& row : shot.rows) text += row + "\n";
    return text;
}

inline void expectGolden(const Snapshot& shot, const std::string& name, const std::string& folder = "viewer") {
    std::string path = std::string(DIZEROD_SOURCE_DIR) + "/tests/" + folder + "/golden/" + name + ".txt";
    if (std::getenv("DIZEROD_UPDATE_GOLDEN")) {
        std::ofstream(path) << screenText(shot);
        return;
    }
    std::ifstream file(path);
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_TRUE(file.good()) << "no golden screen " << path << "; the screen is:\n" << screenText(shot);
    EXPECT_EQ(screenText(shot), expected.str()) << "golden screen " << path;
}
