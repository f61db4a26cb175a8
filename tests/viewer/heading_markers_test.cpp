/*
 * Exercises the in-place rewrite that turns the two percent signs before a word into one blank
 * before it and one after it. The word moves one byte to the left, so the line keeps its length
 * and needs no extra room. The tests also hold the rewrite to the size of its slot and to leaving
 * an already rewritten line alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/window.h"

using namespace platform;
using namespace viewer;

namespace {

struct MarkerCase {
    const char* line;
    const char* shown;
};

TEST(HeadingMarkers, RewrittenInPlaceKeepingTheLength) {
    // In "%% %%X" the space is at index 2, so the scan goes on at 4, meets a single percent sign
    // before the X and finds no pair.
    const MarkerCase cases[] = {
        {"%%printf", " printf "},
        {"%%sprintf\r", " sprintf \r"},
        {"see %%PUTS for", "see  PUTS  for"},
        {"a %%b %%c", "a  b   c "},
        {"%%", "  "},
        {"%%\r", "  \r"},
        {"%% note", "%% note"},
        {"%% %%X", "%% %%X"},  // the scan resumes two past the space
        {"100%d and %s", "100%d and %s"},
        {"50%", "50%"},
        {"%%%x", " %x "},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.line);
        char text[77] = {};
        std::strcpy(text, c.line);
        rewriteHeadingMarkers(text, int(sizeof(text)));
        EXPECT_EQ(std::string(text), c.shown);
        rewriteHeadingMarkers(text, int(sizeof(text)));
        EXPECT_EQ(std::string(text), c.shown) << "a second rewrite changed the line";
    }
}

TEST(HeadingMarkers, NeverGoesBeyondTheSlot) {
    const MarkerCase cases[] = {{"%%abc", " abc "}, {"x%", "x%"}, {"%% ", "%% "}, {"%%", "  "}};
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The line fills its slot with no terminating zero; the bytes after
        // the slot must stay as they are.
        char buffer[16];
        std::memset(buffer, '#', sizeof(buffer));
        // The size alone ends the line here. For "%%abc" the closing blank lands at index 4, the
        // last of the 5 bytes, and for "x%" a look at the next byte would already meet a '#'.
        int size = int(std::strlen(c.line));
        std::memcpy(buffer, c.line, size_t(size));
        rewriteHeadingMarkers(buffer, size);
        EXPECT_EQ(std::string(buffer, size_t(size)), c.shown);
        EXPECT_EQ(std::string(buffer + size, sizeof(buffer) - size_t(size)),
                  std::string(sizeof(buffer) - size_t(size), '#'));
    }
}

}  // namespace
