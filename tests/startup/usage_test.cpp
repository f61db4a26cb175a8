/*
 * Calls showUsage as the body of a startup run and checks three things: the exact text, exit code
 * 4, and that the call ended the program instead of returning to its caller.
 */
#include <gtest/gtest.h>

#include "startup/options.h"
#include "tests/startup/startup_run.h"
#include "tests/support/booted_pc.h"

using namespace platform;
using namespace startup;

TEST(Usage, PrintsTheFourteenLinesWithTheirEmptyLinesAndEndsWithCodeFour) {
    BootedPc pc;
    StartupRun run = runStartupCode([](int, char**) { showUsage(); });
    // The comparison is byte for byte, so the indentation, the CRLF ends and the six empty lines
    // between the fourteen lines of text all count. A change to the help text has to be made here
    // too.
    EXPECT_EQ(run.result.output,
              "   usage:DIZEROD [-Tcolour[I] -Bcolour -Wcolour -Stype -Hhotkey -Ffiles]\r\n"
              "   or   :DIZEROD  -R  (parameters in [] are optional)\r\n"
              "\r\n"
              "      -Ttext colour[I]    -Bbackground colour    -Wwindow colour\r\n"
              "             colour =First letter of Red/Green/Yellow/Blue/Magneta/Cyan/White\r\n"
              "                on -t only, I = intense ON  on -b only, N = none\r\n"
              "\r\n"
              "      -Sscreen segment A M or C\r\n"
              "                    =(A)uto (M)ono (C)olour\r\n"
              "\r\n"
              "      -Hhotshift+key\r\n"
              "       hotshift     =one or more of (A)lt (C)trl (L)eft (R)ight (E)ither shift\r\n"
              "       key          =A-Z or F1-F10\r\n"
              "\r\n"
              "      -Ffiles       =full drive:\\path\\filename.ext of help file\r\n"
              "\r\n"
              "      -R UNLOAD a resident copy of this software\r\n"
              "\r\n"
              "   Example:\r\n"
              "         DIZEROD -twi -bb -wy -sa -hcal+f7 -fd:\\data\\myfile.ext\r\n");
    EXPECT_EQ(run.result.exitCode, 4);
    // The run hands back a block when its body gets to its end, so an empty one shows that
    // showUsage did not return.
    EXPECT_TRUE(run.block.empty()) << "showUsage returned";
}
