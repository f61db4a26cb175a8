// Whole screens compared with expected text files (tests/<folder>/golden/),
// one screen row a line, as screenRows() gives them. A missing or differing
// file fails the test and prints the screen as it is; with
// DIZEROD_UPDATE_GOLDEN set in the environment the file is written instead,
// to be reviewed before it is committed.
#pragma once
#include <string>

#include "tests/support/popup_rig.h"

using namespace platform;

std::string screenText(const Snapshot& shot);
void expectGolden(const Snapshot& shot, const std::string& name, const std::string& folder = "viewer");
