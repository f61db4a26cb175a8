/*
 * Checks how writes through DOS reach host files that need care: files without write permission,
 * executables and running programs. An executable opened for writing is changed in a copy in the
 * same folder, which takes the file's place at the close; inode, mode and the folder's names show
 * from the host side whether that happened. Copies whose writer is gone are cleared at the next
 * copy.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <memory>

#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace fs = std::filesystem;

extern char** environ;

namespace {

std::vector<std::string> folderNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

ino_t inodeOf(const fs::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_ino;
}

// Opens `dosPath` for reading and writing, overwrites its first bytes with
// `text`, closes it; the close's result.
int overwrite(const std::string& dosPath, const std::string& text) {
    int handle = dosOpen(dosPath, 2);
    // -2 and -3 tell a failed open and a short write from the -1 of a failed close.
    if (handle < 0) return -2;
    if (dosWrite(handle, text.data(), uint16_t(text.size())) != int32_t(text.size())) return -3;
    return dosClose(handle);
}

}  // namespace

TEST(HostFileWrites, AFileWithoutWritePermissionIsReadOnlyEvenToTheSuperUser) {
    BootedPc pc;
    writeHostFile(pc.driveC / "ro.txt", "kept");
    // The host lets the super user write regardless of these bits, so the refusal has to come from
    // looking at the mode.
    fs::permissions(pc.driveC / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(dosOpen("C:\\RO.TXT", 2), -1);
    EXPECT_EQ(dosOpen("C:\\RO.TXT", 1), -1);
    int handle = dosOpen("C:\\RO.TXT", 0);
    EXPECT_GE(handle, 0);
    dosClose(handle);
    EXPECT_EQ(readHostFile(pc.driveC / "ro.txt"), "kept");
}

TEST(HostFileWrites, AnExecutableIsReplacedWholeAtTheCloseKeepingItsModeAndLinks) {
    BootedPc pc;
    fs::create_directories(pc.driveC / "bin");
    fs::path real = pc.driveC / "bin" / "prog";
    writeHostFile(real, "0123456789");
    // An unusual mode, so that a replacement made with common default bits would not pass.
    ASSERT_EQ(chmod(real.c_str(), 0751), 0);
    fs::create_symlink(real, pc.driveC / "link");
    ino_t before = inodeOf(real);

    // Opened through the link, so the replacement has to land on the link's target and leave the
    // link a link.
    int handle = dosOpen("C:\\LINK", 2);
    ASSERT_GE(handle, 0);
    ASSERT_EQ(dosSeek(handle, 4, SeekOrigin::Start), 4);
    ASSERT_EQ(dosWrite(handle, "ab", 2), 2);
    char byte = 0;
    ASSERT_EQ(dosRead(handle, &byte, 1), 1);
    // The write moved the position from 4 to 6, where the old '6' still stands.
    EXPECT_EQ(byte, '6');
    EXPECT_EQ(readHostFile(real), "0123456789") << "the file changed before the close";
    EXPECT_EQ(dosClose(handle), 0);

    EXPECT_EQ(readHostFile(real), "0123ab6789");
    EXPECT_EQ(modeOf(real), 0751u);
    EXPECT_NE(inodeOf(real), before);
    EXPECT_TRUE(fs::is_symlink(pc.driveC / "link"));
    EXPECT_EQ(folderNames(pc.driveC / "bin"), std::vector<std::string>{"prog"});
}

TEST(HostFileWrites, AnExecutableLeftUnwrittenOrNeverClosedStaysAsItWas) {
    TempFolder folder;
    fs::path program = folder / "prog";
    writeHostFile(program, "0123456789");
    ASSERT_EQ(chmod(program.c_str(), 0755), 0);
    ino_t before = inodeOf(program);
    {
        // Set up by hand in an inner scope, so the machine is gone before the last checks while
        // the folder remains.
        Machine m;
        CurrentMachine current(m);
        bootMachine({folder.path().string()});
        int handle = dosOpen("C:\\PROG", 2);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(dosClose(handle), 0);
        EXPECT_EQ(inodeOf(program), before) << "a close without writes replaced the file";

        ASSERT_GE(handle = dosOpen("C:\\PROG", 2), 0);
        ASSERT_EQ(dosWrite(handle, "ab", 2), 2);
    }  // the machine goes with the file still open
    EXPECT_EQ(readHostFile(program), "0123456789");
    EXPECT_EQ(inodeOf(program), before);
    EXPECT_EQ(folderNames(folder.path()), std::vector<std::string>{"prog"});
}

TEST(HostFileWrites, ARunningProgramCanBeRewritten) {
    BootedPc pc;
    fs::path program = pc.driveC / "sleeper";
    // Linux refuses to open a running executable for writing, so an overwrite can succeed here by
    // replacing the file, not by changing it in place.
    fs::copy_file("/bin/sleep", program);
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    // Kills and reaps the child when the test leaves, also after a failed check. The deleter frees
    // nothing, as pid is on the stack.
    std::unique_ptr<pid_t, void (*)(pid_t*)> stop(&pid, [](pid_t* p) {
        kill(*p, SIGKILL);
        waitpid(*p, nullptr, 0);
    });
    EXPECT_EQ(overwrite("C:\\SLEEPER", "#!"), 0);
    EXPECT_EQ(readHostFile(program).substr(0, 2), "#!");
}

TEST(HostFileWrites, CopiesLeftByDeadWritersGoAtTheNextCopyAndNoOtherFile) {
    BootedPc pc;
    fs::path bin = pc.driveC / "bin";
    fs::create_directories(bin);
    writeHostFile(bin / "prog", "0123456789");
    ASSERT_EQ(chmod((bin / "prog").c_str(), 0755), 0);
    // Leftovers of prog are ".prog." plus six characters: .prog.AbC123 and .prog.zz9XyQ go. A tail
    // of five or three characters, another file's name or a held lock keeps the rest. The list is
    // in the order folderNames sorts.
    const std::vector<std::string> kept = {".other.AbC123", ".prog.AbC12", ".prog.held99", ".prog.txt", "prog"};
    for (const char* name :
         {".prog.AbC123", ".prog.zz9XyQ", ".other.AbC123", ".prog.AbC12", ".prog.held99", ".prog.txt"})
        writeHostFile(bin / name, "left");
    // A live writer's copy: it holds the lock.
    int held = open((bin / ".prog.held99").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // The lock belongs to this open of the file, so another open in the same process finds it
    // taken. It must be held until the overwrite is done, since the close drops it.
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    EXPECT_EQ(overwrite("C:\\BIN\\PROG", "ab"), 0);
    close(held);
    EXPECT_EQ(readHostFile(bin / "prog"), "ab23456789");
    EXPECT_EQ(folderNames(bin), kept);
}
