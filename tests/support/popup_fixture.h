// What the pop-up tests and benchmarks both set up: the PatchBlock a
// program starts with, its bytes as a program image's initial data, and an
// index with as many records as it can hold. No test framework here, so
// that bench/ can use it too.
#pragma once
#include <cstdint>
#include <vector>

#include "helpsource/help_writer.h"
#include "program/patch_block.h"

using namespace platform;
using namespace program;
using namespace helpformat;
using namespace helpsource;

// The PatchBlock as delivered, reading the help file pair named here.
PatchBlock popupPatchBlock(const char* helpFile, const char* hdxFile);
// A program image's initial data segment: the PatchBlock at its start.
std::vector<uint8_t> patchBlockData(const PatchBlock& patch);
// A full index: one-line topics under the keys W00000 to W32766.
std::vector<TopicSource> fullIndexTopics();
