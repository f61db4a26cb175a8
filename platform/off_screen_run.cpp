#include "platform/off_screen_run.h"

#include <array>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/addresses.h"
#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "platform/memory.h"

namespace platform {

namespace {
constexpr uint32_t COLOUR_BUFFER_BYTES = 0x8000;
constexpr uint32_t MONO_BUFFER_BYTES = 0x1000;
// The BIOS data area's video fields: mode, columns, page size and start,
// the cursor of each page, its shape, the active page, the CRTC port and the
// mode registers (0049h to 0066h), and the row count (0084h).
constexpr uint16_t BDA_VIDEO_FIRST = BDA_VIDEO_MODE;
constexpr uint16_t BDA_VIDEO_BYTES = 0x0067 - BDA_VIDEO_MODE;

// What the screen shows and how the BIOS stands on it, put back on leaving.
struct VideoSnapshot {
    std::vector<uint8_t> colour = std::vector<uint8_t>(COLOUR_BUFFER_BYTES);
    std::vector<uint8_t> mono = std::vector<uint8_t>(MONO_BUFFER_BYTES);
    std::array<uint8_t, BDA_VIDEO_BYTES> fields{};
    uint8_t rows = 0;

    VideoSnapshot() {
        copyFromMemory(colour.data(), VIDEO_COLOUR_SEGMENT, 0, COLOUR_BUFFER_BYTES);
        copyFromMemory(mono.data(), VIDEO_MONO_SEGMENT, 0, MONO_BUFFER_BYTES);
        copyFromMemory(fields.data(), BDA_SEGMENT, BDA_VIDEO_FIRST, BDA_VIDEO_BYTES);
        rows = peekByte(BDA_SEGMENT, BDA_VIDEO_ROWS);
    }
    ~VideoSnapshot() {
        copyToMemory(VIDEO_COLOUR_SEGMENT, 0, colour.data(), COLOUR_BUFFER_BYTES);
        copyToMemory(VIDEO_MONO_SEGMENT, 0, mono.data(), MONO_BUFFER_BYTES);
        copyToMemory(BDA_SEGMENT, BDA_VIDEO_FIRST, fields.data(), BDA_VIDEO_BYTES);
        pokeByte(BDA_SEGMENT, BDA_VIDEO_ROWS, rows);
    }
    VideoSnapshot(const VideoSnapshot&) = delete;
    VideoSnapshot& operator=(const VideoSnapshot&) = delete;
};

// Console output kept off the screen and away from the host's sink for as
// long as it lives.
struct ConsoleOffScreen {
    DosState& state;
    bool onScreen;
    std::function<void(std::string_view)> sink;

    explicit ConsoleOffScreen(DosState& s) : state(s), onScreen(s.consoleOnScreen), sink(std::move(s.consoleSink)) {
        state.consoleOnScreen = false;
        state.consoleSink = nullptr;
    }
    ~ConsoleOffScreen() {
        state.consoleOnScreen = onScreen;
        state.consoleSink = std::move(sink);
    }
    ConsoleOffScreen(const ConsoleOffScreen&) = delete;
    ConsoleOffScreen& operator=(const ConsoleOffScreen&) = delete;
};
}  // namespace

RunResult runProgramOffScreen(const std::string& name, const std::vector<std::string>& args,
                              const std::string& exePath) {
    VideoSnapshot video;
    ConsoleOffScreen console(dos());
    return runProgram(name, args, exePath);
}

}  // namespace platform
