/*
 * Joins an offset to the program's data segment, asked for at each call.
 */
#include "viewer/save_area.h"

#include "platform/process.h"

namespace viewer {

SaveArea saveAreaAt(uint16_t offset, uint8_t rows, uint8_t columns) {
    return {platform::programDataSegment(), offset, rows, columns};
}

}  // namespace viewer
