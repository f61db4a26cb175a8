#include "viewer/error_box.h"

#include "viewer/frame.h"
#include "viewer/screen_area.h"
#include "viewer/screen_keys.h"

namespace viewer {

namespace {
constexpr ScreenPos BOX_TOP_LEFT_CORNER = screenPos(10, 28);
constexpr ScreenPos BOX_BOTTOM_RIGHT_CORNER = screenPos(14, 53);
constexpr FrameSpec BOX_FRAME = frameSpec(2, 0x0F);
// The area strictly inside these corners is the single row 12, columns 30
// to 51; the cursor starts below it, so the first step into it scrolls
// that row once, leaving it blank in the text colour.
constexpr ScreenPos MESSAGE_TOP_LEFT = screenPos(11, 29);
constexpr ScreenPos MESSAGE_BOTTOM_RIGHT = screenPos(13, 52);
}  // namespace

void errorBox(int number) {
    if (number < 1 || number > ERROR_MESSAGE_COUNT) number = ERROR_REPORT_FAULT;
    SaveArea save = errorBoxSaveArea();
    frameWindow(BOX_TOP_LEFT_CORNER, BOX_BOTTOM_RIGHT_CORNER, BOX_FRAME, save);
    clearInterior(BOX_TOP_LEFT_CORNER, BOX_BOTTOM_RIGHT_CORNER);
    setCursor(13, 29);
    areaWrite(MESSAGE_TOP_LEFT, MESSAGE_BOTTOM_RIGHT, ERROR_MESSAGES[number - 1]);
    waitKey();
    restoreWindow(BOX_TOP_LEFT_CORNER, BOX_BOTTOM_RIGHT_CORNER, save);
}

}  // namespace viewer
