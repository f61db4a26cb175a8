/*
 * Decodes lines of the open Help file into ring slots, writing a slot's old line to the TMP file
 * before it is replaced. A line passes from the file into the raw buffer, through expandLine into
 * the decoded one, and only then into its slot, so a refused line leaves the slot as it was. The
 * reading functions do not touch ringTop; ringForward and ringBack move it separately.
 */
#include "helpdata/topic_reader.h"

#include <cstddef>

#include "helpdata/popup_state.h"
#include "helpformat/line_decoding.h"
#include "platform/dos.h"
#include "program/patch_block.h"
#include "viewer/error_box.h"

namespace helpdata {

namespace {

bool validSlot(int slot) { return slot >= 1 && slot <= LINE_RING_SLOTS; }

// Slots count from 1, so slot 3 stands 2 x 78 = 156 bytes into lineRing.
platform::FarPtr slotAddress(int slot) {
    return popupStateAddress(offsetof(PopupState, lineRing) + size_t(slot - 1) * sizeof(helpformat::TopicLine));
}

platform::FarPtr bufferAddress(size_t member) {
    return {uint16_t(TOPIC_READER_BUFFERS_OFFSET + member), platform::programDataSegment()};
}

// The name is deleted first, so that a link standing under it is removed
// rather than followed by the create.
int createTmpFile() {
    const platform::FarPtr name{uint16_t(program::PATCH_BLOCK_OFFSET + offsetof(program::PatchBlock, tmpFile)),
                                platform::programDataSegment()};
    platform::dosDelete(name);
    return platform::dosCreate(name, 0);
}

}  // namespace

int saveLineToTmp(int slot) {
    PopupState& state = popupState();
    if (state.scrolling == 0) return 1;
    if (!validSlot(slot)) return 0;
    // 0 marks a file not made yet, so only the first push of a pop-up tries to create it.
    if (fileHandle(state.tmpHandle) == 0) {
        const int handle = createTmpFile();
        state.tmpHandle = uint16_t(handle);
        if (handle < 0) {
            viewer::errorBox(viewer::ERROR_CREATE_TMP);
            return 0;
        }
    }
    if (platform::dosWrite(fileHandle(state.tmpHandle), slotAddress(slot), helpformat::TOPIC_LINE_SIZE) !=
        helpformat::TOPIC_LINE_SIZE) {
        viewer::errorBox(viewer::ERROR_WRITE_TMP);
        return 0;
    }
    return 1;
}

int readTopicLine(int handle, int slot) {
    if (!validSlot(slot)) return 0;
    PopupState& state = popupState();
    TopicReaderBuffers& buffers = topicReaderBuffers();
    // The read below asks for 80 bytes whatever the line's length, so both outcomes seek from this
    // offset: back to it, or on by the line's own bytes. With start 1000 and a 30-byte line the
    // file is left at 1030.
    const int32_t start = platform::dosSeek(handle, 0, platform::SeekOrigin::Current);
    if (start < 0) return 0;
    const int32_t got =
        platform::dosRead(handle, bufferAddress(offsetof(TopicReaderBuffers, raw)), helpformat::TOPIC_LINE_MAX_RAW);
    auto notStored = [&] {
        platform::dosSeek(handle, start, platform::SeekOrigin::Start);
        return 0;
    };
    if (got < 2) return notStored();
    const int length = helpformat::measureRawLine(buffers.raw, int(got));
    helpformat::expandLine(buffers.raw, length, buffers.decoded, helpformat::TOPIC_LINE_MAX_TEXT + 2);
    // Tested before the push, so that a boundary line costs no TMP record.
    if (state.scrolling == 1 && helpformat::classifyLine(buffers.decoded, state.topicEndRule) == state.topicEndRule) {
        return notStored();
    }
    // The slot still holds the line it is about to lose, so the push has to come before the copy.
    if (!saveLineToTmp(slot)) return notStored();
    helpformat::TopicLine& line = ringSlot(slot);
    int i = 0;
    for (; buffers.decoded[i] != '\n' && buffers.decoded[i] != '\0'; i++) line.text[i] = buffers.decoded[i];
    line.text[i] = '\0';
    line.rawLength = uint8_t(length);
    platform::dosSeek(handle, start + length, platform::SeekOrigin::Start);
    return 1;
}

int readTopicLines(int handle, int firstSlot, int count) {
    PopupState& state = popupState();
    if (state.topicEnded) return 0;
    // Slots filled before a failure keep their new lines, so a result of 0 does not mean that the
    // ring is unchanged.
    for (int slot = firstSlot; slot < firstSlot + count; slot++) {
        if (!readTopicLine(handle, slot)) {
            state.topicEnded = 1;
            return 0;
        }
    }
    return 1;
}

void ringForward() {
    PopupState& state = popupState();
    state.ringTop = state.ringTop >= LINE_RING_SLOTS ? 1 : uint8_t(state.ringTop + 1);
}

void ringBack() {
    PopupState& state = popupState();
    state.ringTop = state.ringTop <= 1 ? LINE_RING_SLOTS : uint8_t(state.ringTop - 1);
}

}  // namespace helpdata
