#include "helpdata/popup_driver.h"

#include <cstddef>

#include "helpdata/index_search.h"
#include "helpdata/popup_state.h"
#include "helpdata/word_capture.h"
#include "platform/addresses.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/process.h"
#include "program/patch_block.h"
#include "viewer/error_box.h"
#include "viewer/key_loop.h"

namespace helpdata {

namespace {
constexpr uint8_t LAST_UPPER_CURSOR_ROW = 12;
constexpr uint8_t READ_ONLY = 0;

// The display adapters' memory, A000h to BFFFh.
constexpr uint32_t DISPLAY_MEMORY_START = 0xA0000;
constexpr uint32_t DISPLAY_MEMORY_END = 0xC0000;

// Whether a whole text screen at `segment` lies in the display adapters'
// memory. A stored screenSegment that no option sets is used as it stands
// only then: anywhere else the status line and the highlights would be
// written over DOS's memory or the program's own records.
bool holdsScreenInDisplayMemory(uint16_t segment) {
    uint32_t start = uint32_t(segment) << 4;
    return start >= DISPLAY_MEMORY_START &&
           start + platform::SCREEN_ROWS * platform::SCREEN_COLUMNS * 2 <= DISPLAY_MEMORY_END;
}

// A file name of the PatchBlock where it stands in the data segment.
platform::FarPtr patchName(size_t fieldOffset) {
    return {uint16_t(program::PATCH_BLOCK_OFFSET + fieldOffset), platform::programDataSegment()};
}

void setColours() {
    program::PatchBlock& patch = program::patchBlock();
    patch.plainAttr = patch.textColour;
    if (patch.screenSegment == program::SCREEN_COLOUR) patch.selectAttr = selectAttrFor(patch.textColour);
}

void placeWindow() {
    PopupState& state = popupState();
    uint8_t row = viewer::posRow(state.savedCursor);
    state.windowTopLeft = windowTopLeftFor(row);
    state.windowBottomRight = windowBottomRightFor(row);
    state.frameTopLeft = state.windowTopLeft;
}

// The word at the application's cursor, looked up; the viewer opens on its
// topic, or at the index where the search stopped, or at the index's start
// when there is no word.
void showHelpForCursorWord() {
    PopupState& state = popupState();
    viewer::ScreenPos cursor = state.savedCursor;
    int start = findWordStart(viewer::posRow(cursor), viewer::posColumn(cursor));
    if (start == -1 || !copyScreenWord(viewer::posRow(cursor), start)) {
        viewer::runViewerAtIndex(1);
        return;
    }
    if (searchIndex()) {
        platform::dosSeek(fileHandle(state.helpHandle), int32_t(uint32_t(state.record.topicOffset)),
                          platform::SeekOrigin::Start);
        viewer::runViewer(fileHandle(state.helpHandle));
    } else {
        viewer::runViewerAtIndex(int16_t(int32_t(state.recordNumber)));
    }
}
}  // namespace

viewer::ScreenPos windowTopLeftFor(uint8_t cursorRow) {
    return cursorRow > LAST_UPPER_CURSOR_ROW ? viewer::screenPos(2, 2) : viewer::screenPos(13, 2);
}

viewer::ScreenPos windowBottomRightFor(uint8_t cursorRow) {
    return cursorRow > LAST_UPPER_CURSOR_ROW ? viewer::screenPos(12, 77) : viewer::screenPos(23, 77);
}

uint8_t selectAttrFor(uint8_t textColour) {
    uint8_t swapped = uint8_t(((textColour & 0x0F) << 4 | (textColour & 0xF0) >> 4) & 0x7F);
    if ((textColour & 0x08) && (textColour & 0x07) == ((textColour >> 4) & 0x07)) swapped &= 0xF0;
    return swapped;
}

void setCursorShape(uint16_t shape) { platform::biosSetCursorShape(shape); }

viewer::ScreenPos readCursorPosition() {
    platform::CursorState cursor = platform::biosReadCursor();
    return viewer::screenPos(cursor.row, cursor.column);
}

void prepareVideo() {
    program::PatchBlock& patch = program::patchBlock();
    uint8_t mode = platform::biosVideoMode();
    if (patch.screenSegment == program::SCREEN_AUTO || !holdsScreenInDisplayMemory(patch.screenSegment))
        patch.screenSegment = mode == platform::VIDEO_MODE_MONO ? program::SCREEN_MONO : program::SCREEN_COLOUR;
    popupState().savedCursorShape = platform::biosReadCursor().shape;
    setCursorShape(POPUP_CURSOR_SHAPE);
}

void closeHelpFiles() {
    PopupState& state = popupState();
    if (handleIsOpen(state.helpHandle)) platform::dosClose(fileHandle(state.helpHandle));
    state.helpHandle = 0;
    if (handleIsOpen(state.tmpHandle)) {
        platform::dosClose(fileHandle(state.tmpHandle));
        platform::dosDelete(patchName(offsetof(program::PatchBlock, tmpFile)));
    }
    state.tmpHandle = 0;
    if (handleIsOpen(state.hdxHandle)) platform::dosClose(fileHandle(state.hdxHandle));
    state.hdxHandle = 0;
}

void runPopup() {
    PopupState& state = popupState();
    state.helpHandle = 0;
    state.hdxHandle = 0;
    prepareVideo();
    setColours();
    state.savedCursor = readCursorPosition();
    placeWindow();

    int hdx = platform::dosOpen(patchName(offsetof(program::PatchBlock, hdxFile)), READ_ONLY);
    state.hdxHandle = uint16_t(hdx);
    if (hdx < 0) {
        viewer::errorBox(viewer::ERROR_OPEN_HELP);
    } else {
        int help = platform::dosOpen(patchName(offsetof(program::PatchBlock, helpFile)), READ_ONLY);
        state.helpHandle = uint16_t(help);
        if (help < 0) {
            viewer::errorBox(viewer::ERROR_OPEN_HELP);
        } else {
            state.recordCount = int32_t(countIndexRecords(fileHandle(state.hdxHandle)));
            showHelpForCursorWord();
        }
    }
    closeHelpFiles();
    setCursorShape(state.savedCursorShape);
}

}  // namespace helpdata
