// Removal of a resident copy by a later start of the program.
#pragma once
#include <cstdint>

namespace resident {

constexpr int REMOVED = 0;
constexpr int NOT_LOADED = 2;
constexpr int LOADED_ABOVE = 3;

int removeResident();
// Whether the vector's segment is the resident copy's code or data segment.
bool vectorIsOurs(uint8_t number, uint16_t residentDataSegment);

}  // namespace resident
