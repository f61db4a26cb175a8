// A property a fuzz target checks that did not hold. It propagates out of
// the target: libFuzzer records it as a crash with its message, the corpus
// replay test as a failure of the input.
#pragma once
#include <stdexcept>
#include <string>

struct FuzzFailure : std::logic_error {
    using std::logic_error::logic_error;
};

inline void fuzzCheck(bool holds, const std::string& what) {
    if (!holds) throw FuzzFailure(what);
}
