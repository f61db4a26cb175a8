// The entry of each fuzz target: one input, run from scratch. libFuzzer
// calls them through libfuzzer_main.cpp; the corpus replay test calls them
// directly. Each returns 0 and throws FuzzFailure when a property broke.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A Help and HDX pair as a pop-up's files, driven by keys from the input.
int fuzzPopupFiles(const uint8_t* data, size_t size);
// The help source compiler, with and without transliteration, and the
// checker on the compiled pair and on any pair.
int fuzzHelpCompiler(const uint8_t* data, size_t size);
// A command line through the start-up, from an executable whose stored
// block holds any bytes, then a pop-up of the copy that went resident.
int fuzzStartUp(const uint8_t* data, size_t size);
// The session's terminal input decoder, and keys sent on and read back.
int fuzzKeyInput(const uint8_t* data, size_t size);
// A hosted program's output through the screen model, the mirror and the
// renderer.
int fuzzScreenOutput(const uint8_t* data, size_t size);
// The second-start socket's request and answer frames.
int fuzzStartRequest(const uint8_t* data, size_t size);
// The manual-page import's text cleanup and the topic made of it.
int fuzzManText(const uint8_t* data, size_t size);
// A page file made ready for the formatter: decompression, .so requests
// and escapes.
int fuzzPageSource(const uint8_t* data, size_t size);

struct FuzzTarget {
    std::string name;  // also the folder of its corpus, fuzz/corpus/<name>
    int (*entry)(const uint8_t*, size_t);
};
const std::vector<FuzzTarget>& fuzzTargets();
