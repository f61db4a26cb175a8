// What waits to be written to the hosted program's pty: the user's keys
// and the model's answers to the program's queries, in the order they came.
// A program that asks without reading would make the answers grow without
// end, so answers past a bound are dropped; keys never are.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace host {

// Bytes waiting for the pty beyond which the model's answers are dropped.
constexpr size_t PTY_ANSWERS_LIMIT = size_t{64} * 1024;

// Appends to `toPty` the answers (each an escape sequence, one after
// another) that keep it within the limit, whole ones only.
void queueAnswers(std::string& toPty, std::string_view answers);

}  // namespace host
