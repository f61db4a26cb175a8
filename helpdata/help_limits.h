// Limits a producer of help files must keep beyond the record layouts.
#pragma once
#include <cstdint>

#include "helpdata/help_records.h"

namespace helpdata {

// Topic offsets are signed 32-bit, so no byte of the Help file may lie beyond.
constexpr uint64_t HELP_MAX_BYTES = 0x7FFFFFFF;

// Visible characters of a line: its decoded text keeps the carriage return,
// which takes one of the TOPIC_LINE_MAX_TEXT characters.
constexpr int HELP_LINE_MAX_VISIBLE = TOPIC_LINE_MAX_TEXT - 1;

}  // namespace helpdata
