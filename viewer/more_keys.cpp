/*
 * Draws and removes the box through the Key Usage box's own routines; moreKeysOpen makes repeated
 * calls harmless and pairs each draw with one restore.
 */
#include "viewer/more_keys.h"

#include "viewer/extras_state.h"
#include "viewer/key_usage.h"

namespace viewer {

void openMoreKeys() {
    ExtrasState& extras = extrasState();
    if (extras.moreKeysOpen) return;
    extras.moreKeysOpen = 1;
    drawKeyBox(MORE_KEYS_LINES, MORE_KEYS_LINE_COUNT);
}

void closeMoreKeys() {
    ExtrasState& extras = extrasState();
    if (!extras.moreKeysOpen) return;
    extras.moreKeysOpen = 0;
    restoreKeyBox();
}

}  // namespace viewer
