/*
 * Runs the start-up in a fixed order: the options come before the report, which prints the
 * configuration and may store it, and the installation comes last because a successful one does
 * not return.
 */
#include "startup/start_up.h"

#include <string>

#include "platform/bios.h"
#include "platform/dos.h"
#include "resident/installation.h"
#include "startup/options.h"
#include "startup/status_report.h"

namespace startup {

namespace {

constexpr uint8_t LIGHT_GREY_ON_BLACK = 0x07;
constexpr uint16_t SCREEN_TOP_LEFT = 0x0000;
// Row 23, column 79: the last row keeps what it showed.
constexpr uint16_t CLEARED_BOTTOM_RIGHT = 0x174F;

}  // namespace

int main(int argc, char* argv[]) {
    // A count of 0 lines makes the BIOS blank the whole window instead of scrolling it, here rows
    // 0 to 23.
    platform::biosScrollUp(0, LIGHT_GREY_ON_BLACK, SCREEN_TOP_LEFT, CLEARED_BOTTOM_RIGHT);
    platform::biosSetCursor(0, 0);
    platform::dosWriteConsole(
        "           Corvane Help System V4.2\r\n"
        "                           Use ? argument for usage\r\n"
        "\r\n");
    parseOptions(argc, argv);
    printStatusReport(argc, argv);
    // Coming back from this call means failure, so both branches below report one.
    int result = resident::installResident();
    if (result == resident::INSTALL_ALREADY_LOADED) {
        platform::dosWriteConsole(
            "\x07"
            "Failed to install - already loaded");
    } else {
        platform::dosWriteConsole(
            "\x07"
            "Failed to install - error " +
            std::to_string(result));
    }
    return 0;
}

}  // namespace startup
