/*
 * Prepares the find state when a topic comes on show and carries out the find, history, zoom and
 * reference keys. keyLoop calls startTopicKeys before a topic's first key, then passes on
 * keystrokes that do not end the topic; those without a case here are ignored.
 */
#include "viewer/later_keys.h"

#include "platform/scan_codes.h"
#include "viewer/extra_keys.h"
#include "viewer/extras_state.h"
#include "viewer/more_keys.h"
#include "viewer/references.h"
#include "viewer/screen_keys.h"
#include "viewer/topic_find.h"
#include "viewer/topic_history.h"
#include "viewer/zoom.h"

namespace viewer {

void startTopicKeys() {
    ExtrasState& extras = extrasState();
    noteTopicShown();
    extras.matchShown = 0;
    if (extras.findOnOpen) {
        // Cleared before the find, so that a text search's choice starts it for one topic only.
        extras.findOnOpen = 0;
        findFromTop();
    }
}

void actOnLaterKey(uint16_t keystroke) {
    const char c = characterOf(keystroke);
    switch (platform::scanCodeOf(keystroke)) {
        case SCAN_F3:
            if (extrasState().matchShown) findAgain(true);
            else findPrompt();
            break;
        case SCAN_SHIFT_F3: findAgain(false); break;
        case SCAN_F:
            if (c == CHAR_CTRL_F) findPrompt();
            break;
        case SCAN_N:
            if (c == 'n' || c == 'N') findAgain(c == 'n');
            break;
        case SCAN_BACKSPACE:
        case SCAN_ALT_LEFT:
        case SCAN_CTRL_LEFT:
            if (!goBack()) click();
            break;
        case SCAN_ALT_RIGHT:
        case SCAN_CTRL_RIGHT:
            if (!goForward()) click();
            break;
        case SCAN_F5: toggleZoom(); break;
        // Tab and Shift-Tab share a scan code, so the character tells them apart.
        case SCAN_TAB: stepReference(c == CHAR_TAB); break;
        case SCAN_F2: openMoreKeys(); break;
        default: break;
    }
}

}  // namespace viewer
