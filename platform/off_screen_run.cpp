// A start whose output goes back to its caller instead of onto the screen,
// for a host that shows another program's screen in the video buffer.
#include <array>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/dos_kernel.h"
#include "platform/memory.h"

namespace platform {

namespace {
// The video part of the BIOS data area: mode, columns, page size, cursor
// positions and shape, active page, CRTC port.
constexpr uint16_t BDA_VIDEO_FIRST = BDA_VIDEO_MODE;
constexpr uint16_t BDA_VIDEO_END = BDA_CRTC_PORT + 2;
constexpr uint32_t TEXT_PAGE_BYTES = SCREEN_ROWS * SCREEN_COLUMNS * 2;

// The screen as found, put back however the run ends.
struct ScreenKept {
    std::array<uint8_t, BDA_VIDEO_END - BDA_VIDEO_FIRST> videoData{};
    std::array<uint8_t, TEXT_PAGE_BYTES> colour{}, mono{};
    bool& onScreen;
    bool wasOnScreen;
    explicit ScreenKept(bool& consoleOnScreen) : onScreen(consoleOnScreen), wasOnScreen(consoleOnScreen) {
        copyFromMemory(videoData.data(), BDA_SEGMENT, BDA_VIDEO_FIRST, uint32_t(videoData.size()));
        copyFromMemory(colour.data(), VIDEO_COLOUR_SEGMENT, 0, TEXT_PAGE_BYTES);
        copyFromMemory(mono.data(), VIDEO_MONO_SEGMENT, 0, TEXT_PAGE_BYTES);
        onScreen = false;
    }
    ~ScreenKept() {
        copyToMemory(BDA_SEGMENT, BDA_VIDEO_FIRST, videoData.data(), uint32_t(videoData.size()));
        copyToMemory(VIDEO_COLOUR_SEGMENT, 0, colour.data(), TEXT_PAGE_BYTES);
        copyToMemory(VIDEO_MONO_SEGMENT, 0, mono.data(), TEXT_PAGE_BYTES);
        onScreen = wasOnScreen;
    }
    ScreenKept(const ScreenKept&) = delete;
    ScreenKept& operator=(const ScreenKept&) = delete;
};
}  // namespace

RunResult runProgramOffScreen(const std::string& name, const std::vector<std::string>& args,
                              const std::string& exePath) {
    ScreenKept kept(dos().consoleOnScreen);
    return runProgram(name, args, exePath);
}

}  // namespace platform
