#include "viewer/save_area.h"

#include "platform/process.h"

SaveArea saveAreaAt(uint16_t offset, uint8_t rows, uint8_t columns) {
    return {platform::programDataSegment(), offset, rows, columns};
}
