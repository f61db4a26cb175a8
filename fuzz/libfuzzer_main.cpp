// libFuzzer's entry for one target, whose entry function the build names
// in FUZZ_TARGET_ENTRY.
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return FUZZ_TARGET_ENTRY(data, size); }
