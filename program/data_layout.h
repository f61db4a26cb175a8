// Where the program's records stand in its data segment: the same in every
// copy, which is how a later copy finds and removes the resident one. Each
// region is named once here and runs to the start of the next; the records
// that fill a region assert that they fit in it.
#pragma once
#include <cstdint>

namespace program {

constexpr uint16_t PATCH_BLOCK_OFFSET = 0x0000;   // the PatchBlock
constexpr uint16_t KERNEL_STATE_OFFSET = 0x0100;  // the KernelState (resident/)
constexpr uint16_t POPUP_STATE_OFFSET = 0x0200;   // the PopupState and the topic reader's buffers (helpdata/)
constexpr uint16_t SAVE_AREAS_OFFSET = 0x0800;    // the viewer's save areas and its state (viewer/)
constexpr uint16_t VIEWER_KEYS_OFFSET = 0x1520;   // filter, find, history, zoom and their buffers (viewer/)
constexpr uint16_t KERNEL_BOX_OFFSET = 0x3800;    // the kernel box's save area and message (resident/)
constexpr uint16_t PROGRAM_DATA_BYTES = 0x4000;   // the end of the static data; the heap follows

static_assert(PATCH_BLOCK_OFFSET < KERNEL_STATE_OFFSET);
static_assert(KERNEL_STATE_OFFSET < POPUP_STATE_OFFSET);
static_assert(POPUP_STATE_OFFSET < SAVE_AREAS_OFFSET);
static_assert(SAVE_AREAS_OFFSET < VIEWER_KEYS_OFFSET);
static_assert(VIEWER_KEYS_OFFSET < KERNEL_BOX_OFFSET);
static_assert(KERNEL_BOX_OFFSET < PROGRAM_DATA_BYTES);
static_assert(PROGRAM_DATA_BYTES % 16 == 0, "DOS gives the data segment in paragraphs");

}  // namespace program
