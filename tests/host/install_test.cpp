// cmake --install into a temporary prefix, and the installed programs run
// from there: the bundled drive found beside them, the manual pages read by
// man, and an install the user cannot write to.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/booted_pc.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t NOBODY = 65534;

struct CommandRun {
    int status;
    std::string out;
    std::string err;
};

struct InstallTest : ::testing::Test {
    TempFolder tempFolder;
    fs::path work = tempFolder.path();
    fs::path prefix = work / "prefix";

    // A shell command line in `work`, its outputs collected.
    CommandRun shell(const std::string& command) {
        const std::string line = "cd '" + work.string() + "' && " + command + " >out.txt 2>err.txt";
        const int status = std::system(line.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readHostFile(work / "out.txt"),
                readHostFile(work / "err.txt")};
    }
    // As a user other than root, who owns nothing of the install.
    CommandRun asNobody(const std::string& command) {
        return shell("setpriv --reuid=" + std::to_string(NOBODY) + " --regid=" + std::to_string(NOBODY) +
                     " --clear-groups " + command);
    }

    void SetUp() override {
        const CommandRun installed =
            shell("cmake --install '" + std::string(DIZEROD_BINARY_DIR) + "' --prefix '" + prefix.string() + "'");
        ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
        fs::permissions(work, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
};

TEST_F(InstallTest, GivesTheProgramsTheirDriveAndManualPages) {
    for (const char* file :
         {"bin/dizerod", "bin/dizerod-hc", "share/dizerod/drive_c/corvane/bin/cvn.hlp",
          "share/dizerod/drive_c/corvane/bin/cvn.hdx", "share/man/man1/dizerod.1", "share/man/man1/dizerod-hc.1"}) {
        EXPECT_TRUE(fs::exists(prefix / file)) << file;
    }
    for (const char* page : {"dizerod", "dizerod-hc"}) {
        SCOPED_TRACE(page);
        const CommandRun found = shell("MANPATH='" + (prefix / "share/man").string() + "' man -w " + page);
        EXPECT_EQ(found.out, (prefix / "share/man/man1" / (std::string(page) + ".1")).string() + "\n");
        const CommandRun read =
            shell("MANWIDTH=80 man --warnings -l '" + found.out.substr(0, found.out.size() - 1) + "'");
        EXPECT_EQ(read.status, 0);
        EXPECT_EQ(read.err, "") << "groff warns about the page";
        for (const char* section : {"SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES"})
            EXPECT_NE(read.out.find(std::string("\n") + section + "\n"), std::string::npos) << section;
    }
    EXPECT_EQ(readHostFile(prefix / "share/man/man1/dizerod.1").find("@VERSION@"), std::string::npos);
}

TEST_F(InstallTest, InstalledProgramsFindTheBundledDriveBesideThem) {
    // The simulator boots with drive C: from its own folder, as dizerod does:
    // the bundled help pops up over printf.
    std::ofstream(work / "popup.sim") << "run dizerod\nmode 3\ntext 6 0     printf(\"hi\");\nsetcursor 6 6\n"
                                         "key lshift+F1\ntick\nscreen\nkey Esc\n";
    const CommandRun popup = shell("'" + (prefix / "bin/dizerod-sim").string() + "' < popup.sim");
    EXPECT_EQ(popup.status, 0) << popup.err;
    EXPECT_NE(popup.out.find("PRINTF  formatted output"), std::string::npos) << popup.out;

    // dizerod looks for DIZEROD.EXE in its current DOS folder, C:\, when it
    // cannot write its own file: a copy there, which the user may write
    // (with the folder, where the new file is made), is patched.
    const fs::path drive = prefix / "share/dizerod/drive_c";
    const fs::path onDrive = drive / "DIZEROD.EXE";
    fs::copy_file(prefix / "bin/dizerod", onDrive);
    ::chown(onDrive.c_str(), NOBODY, NOBODY);
    ::chown(drive.c_str(), NOBODY, NOBODY);
    const std::string before = readHostFile(onDrive);
    const CommandRun started = asNobody("'" + (prefix / "bin/dizerod").string() + "' -twi");
    EXPECT_EQ(started.status, 0) << started.err;
    EXPECT_NE(started.out.find("** Patching " + (prefix / "bin/dizerod").string() + " **  patched OK"),
              std::string::npos)
        << started.out;
    EXPECT_TRUE(readHostFile(onDrive) != before) << "the copy on drive C: is unchanged";
}

TEST_F(InstallTest, AnInstallTheUserCannotWriteKeepsItsSettingsAndAUsersCopyStoresThem) {
    const fs::path installed = prefix / "bin/dizerod";
    const std::string original = readHostFile(installed);
    const CommandRun refused = asNobody("'" + installed.string() + "' -twi");
    EXPECT_EQ(refused.status, 0) << refused.err;
    EXPECT_NE(refused.out.find("** Patching " + installed.string() + " **  Can not find EXE."), std::string::npos)
        << refused.out;
    EXPECT_NE(refused.out.find("* Installed *"), std::string::npos);
    EXPECT_TRUE(readHostFile(installed) == original) << "the installed file changed";

    // The user's own copy, as the manual page tells: the executable copied,
    // the bundled drive linked beside it.
    const fs::path home = work / "home";
    fs::create_directories(home / "bin");
    fs::create_directories(home / "share/dizerod");
    fs::copy_file(installed, home / "bin/dizerod");
    fs::create_directory_symlink(prefix / "share/dizerod/drive_c", home / "share/dizerod/drive_c");
    for (const fs::path& p : {home, home / "bin", home / "bin/dizerod", home / "share", home / "share/dizerod"})
        ::lchown(p.c_str(), NOBODY, NOBODY);
    const std::string own = "'" + (home / "bin/dizerod").string() + "'";
    const std::string helpFile = (work / "LIBC.HLP").string();
    const CommandRun stored = asNobody(own + " -F" + helpFile);
    EXPECT_NE(stored.out.find("**  patched OK"), std::string::npos) << stored.out;
    const CommandRun later = asNobody(own);
    EXPECT_NE(later.out.find("Data file   : " + helpFile + "\n"), std::string::npos) << later.out;
    EXPECT_NE(later.out.find("HDX  file   : " + (work / "LIBC.HDX").string()), std::string::npos) << later.out;
}

TEST_F(InstallTest, TheDebianPackageInstallsTheSameUnderUsr) {
    const CommandRun packed = shell("cpack --config '" + std::string(DIZEROD_BINARY_DIR) + "/CPackConfig.cmake' -B '" +
                                    (work / "deb").string() + "'");
    ASSERT_EQ(packed.status, 0) << packed.out << packed.err;
    const CommandRun info = shell("dpkg-deb -f deb/dizerod_*.deb Package Depends Recommends");
    EXPECT_EQ(info.out.rfind("Package: dizerod\n", 0), 0u) << info.out;
    EXPECT_NE(info.out.find("Depends: "), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("libc6 ("), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Recommends: man-db"), std::string::npos) << info.out;
    // libvterm is linked in.
    EXPECT_EQ(info.out.find("libvterm"), std::string::npos) << info.out;

    const CommandRun unpacked = shell("dpkg-deb -x deb/dizerod_*.deb root");
    ASSERT_EQ(unpacked.status, 0) << unpacked.err;
    // Every file of the install, at the same place under /usr.
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (entry.is_directory()) continue;
        const fs::path relative = entry.path().lexically_relative(prefix);
        EXPECT_TRUE(fs::exists(work / "root/usr" / relative)) << relative;
    }
    const CommandRun linked = shell("ldd root/usr/bin/dizerod");
    EXPECT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(linked.out.find("vterm"), std::string::npos) << linked.out;
    const CommandRun version = shell("root/usr/bin/dizerod-hc --version");
    EXPECT_EQ(version.out.rfind("dizerod-hc (dizerod) ", 0), 0u) << version.out << version.err;
}

}  // namespace
