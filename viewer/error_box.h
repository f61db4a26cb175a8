// The numbered error box: a fixed message in the middle of the screen until
// a key is pressed, then the screen as it was.
#pragma once
#include <cstdint>

namespace viewer {

constexpr int ERROR_MESSAGE_COUNT = 7;
constexpr int ERROR_MESSAGE_SIZE = 20;

constexpr int ERROR_OPEN_HELP = 1;
constexpr int ERROR_FILE_FAILURE = 2;
// Named for what raises them: a failed seek in the index shows "Read error
// on index", a short read of a record "Seek/Index failure".
constexpr int ERROR_INDEX_SEEK_FAILED = 3;
constexpr int ERROR_INDEX_READ_FAILED = 4;
constexpr int ERROR_REPORT_FAULT = 5;
constexpr int ERROR_CREATE_TMP = 6;
constexpr int ERROR_WRITE_TMP = 7;

// Numbered from 1; each entry zero-terminated inside its 20 bytes.
constexpr char ERROR_MESSAGES[ERROR_MESSAGE_COUNT][ERROR_MESSAGE_SIZE] = {
    "OPEN of help failed", "File failure",      "Read error on index", "Seek/Index failure",
    "REPORT THIS FAULT",   "Create TMP failed", "Write TMP failed",
};

// Shows message `number` (1 to 7; any other number shows the fault message
// 5), waits for a key, which is used up, and puts the screen back.
void errorBox(int number);

}  // namespace viewer
