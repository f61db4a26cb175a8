/*
 * Drives the DOS file calls against an emulated PC whose C: drive is a folder on the host. Each
 * test boots a fresh machine, lays out files, works on them through DOS and compares what comes
 * back with what the host put there or then finds. The dos... wrappers report failure as -1, so
 * where the reason matters a test raises INT 21h itself and takes the error code from the
 * registers. Handles, drive mappings and the current directory carry over between the steps of a
 * test, so their order counts.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/dos.h"
#include "platform/dos_kernel.h"
#include "platform/dos_state.h"
#include "tests/support/booted_pc.h"
#include "tests/support/dos_calls.h"
#include "tests/support/host_files.h"
#include "tests/support/temp_folder.h"

using namespace platform;

namespace {
// Makes a single read of at most `count` bytes, so near the end of the file the string is shorter
// and at the end it is empty. A failed read gives "<fail>", which keeps it apart from an empty
// one.
std::string readAll(int handle, uint16_t count) {
    std::string data(count, '\0');
    int32_t got = dosRead(handle, data.data(), count);
    if (got < 0) return "<fail>";
    data.resize(size_t(got));
    return data;
}

TEST(DosFiles, SeekFromEachOriginAndBeforeTheStart) {
    BootedPc pc;
    writeHostFile(pc.driveC / "digits.txt", "0123456789");
    int handle = dosOpen("C:\\digits.txt", 0);
    ASSERT_GE(handle, 0);
    struct Case {
        int32_t offset;
        uint8_t origin;
        int32_t expected;  // -1: the seek fails and the position stays at 4
    };
    // Origins 0, 1 and 2 count from the start, the position (4) and the end (10): {2, 1} gives 4 +
    // 2 = 6 and {5, 2} gives 15, since a seek past the end is allowed. {-11, 2} would give -1,
    // before the start, and fails.
    const Case cases[] = {
        {3, 0, 3}, {2, 1, 6}, {-4, 1, 0}, {-3, 2, 7}, {5, 2, 15}, {0, 2, 10}, {-1, 0, -1}, {-5, 1, -1}, {-11, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " origin " << int(c.origin));
        ASSERT_EQ(dosSeek(handle, 4, SeekOrigin::Start), 4);
        EXPECT_EQ(dosSeek(handle, c.offset, SeekOrigin(c.origin)), c.expected);
        int32_t now = c.expected < 0 ? 4 : c.expected;
        EXPECT_EQ(dosSeek(handle, 0, SeekOrigin::Current), now);
        // The file holds each digit at its own offset, so the byte read proves the position: "6"
        // at 6, and nothing at 10 or 15.
        EXPECT_EQ(readAll(handle, 1), now < 10 ? std::string(1, char('0' + now)) : "");
    }
    Regs bad = int21(0x42, [&](Regs& r) {
        r.setAl(3);
        r.bx = uint16_t(handle);
    });
    EXPECT_EQ(dosErrorOf(bad), 1);
}

TEST(DosFiles, ReadsStopAtTheEnd) {
    BootedPc pc;
    writeHostFile(pc.driveC / "ten.bin", "abcdefghij");
    int handle = dosOpen("C:\\ten.bin", 0);
    // Ten bytes read eight at a time come as 8, 2 and 0: the end is a short count, not an error.
    EXPECT_EQ(readAll(handle, 8), "abcdefgh");
    EXPECT_EQ(readAll(handle, 8), "ij");
    EXPECT_EQ(readAll(handle, 8), "");
    EXPECT_EQ(dosClose(handle), 0);
    EXPECT_EQ(dosClose(handle), -1);
}

TEST(DosFiles, FailuresGiveTheirErrorCodes) {
    BootedPc pc;
    writeHostFile(pc.driveC / "sub" / "there.txt", "x");
    struct Case {
        uint8_t function;
        std::string path;
        uint8_t al;
        uint16_t error;
    };
    // Function 3Dh opens, 3Ch creates and 41h deletes. A missing last name gives 2; a missing
    // folder, a file used as a folder or an unknown drive gives 3; a folder named where a file is
    // wanted gives 5; access mode 3 gives 12.
    const Case cases[] = {
        {0x3D, "C:\\missing.txt", 0, 2},
        {0x3D, "C:\\nofolder\\there.txt", 0, 3},
        {0x3D, "C:\\sub\\there.txt\\more", 0, 3},
        {0x3D, "C:\\sub", 0, 5},
        {0x3D, "C:\\sub\\there.txt", 3, 12},
        {0x3D, "Q:\\there.txt", 0, 3},
        {0x3C, "C:\\nofolder\\new.txt", 0, 3},
        {0x3C, "C:\\sub", 0, 5},
        {0x3C, "/dizerod-no-such-folder/new.txt", 0, 3},
        {0x41, "C:\\missing.txt", 0, 2},
        {0x41, "C:\\sub", 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.function) << " " << c.path);
        Regs regs = int21Path(c.function, c.path, c.al);
        EXPECT_EQ(dosErrorOf(regs), c.error);
    }
    EXPECT_EQ(dosOpen("C:\\missing.txt", 0), -1);
    Regs closed = int21(0x3E, [](Regs& r) { r.bx = 12; });
    EXPECT_EQ(dosErrorOf(closed), 6);
}

TEST(DosFiles, AccessModesAreKept) {
    BootedPc pc;
    writeHostFile(pc.driveC / "data.txt", "abc");
    int reader = dosOpen("C:\\data.txt", 0);
    int writer = dosOpen("C:\\data.txt", 1);
    char byte = 'z';
    EXPECT_EQ(dosWrite(reader, &byte, 1), -1);
    EXPECT_EQ(dosRead(writer, &byte, 1), -1);
    EXPECT_EQ(dosWrite(writer, "XY", 2), 2);
    // The refused write left the reader at offset 0, and the writer's two bytes show through this
    // second handle before either one is closed.
    EXPECT_EQ(readAll(reader, 3), "XYc");
}

TEST(DosFiles, NamesMatchWithoutRegardToCase) {
    BootedPc pc;
    writeHostFile(pc.driveC / "Docs" / "ReadMe.TXT", "hello");
    const char* paths[] = {"C:\\DOCS\\README.TXT", "c:/docs/readme.txt", "\\docs\\.\\ReadMe.txt",
                           "C:\\docs\\..\\DOCS\\readme.TXT"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        int handle = dosOpen(path, 0);
        EXPECT_EQ(readAll(handle, 10), "hello");
        dosClose(handle);
    }
    ASSERT_TRUE(setCurrentDirectory("C:\\docs"));
    int relative = dosOpen("readme.txt", 0);
    EXPECT_EQ(readAll(relative, 10), "hello");
    EXPECT_EQ(dosOpen("..\\docs\\README.txt", 0) >= 0, true);
    // From C:\docs the first ".." reaches the root and the second has nowhere to go, which fails
    // instead of staying at the root.
    EXPECT_EQ(dosOpen("..\\..\\docs\\readme.txt", 0), -1);
    EXPECT_EQ(int21Path(0x3D, "C:\\..\\Docs\\ReadMe.TXT").ax, 3);
    EXPECT_FALSE(setCurrentDirectory("C:\\nowhere"));

    // A new name is created as given, inside the folder that matched.
    int created = dosCreate("C:\\DOCS\\NewFile.Txt");
    EXPECT_GE(created, 0);
    EXPECT_TRUE(std::filesystem::exists(pc.driveC / "Docs" / "NewFile.Txt"));
}

// The host may give an open for reading another file; writes and creates
// always get the file named.
TEST(DosFiles, TheHostsSubstituteServesOnlyReads) {
    BootedPc pc;
    TempFolder folder;
    writeHostFile(folder / "named.txt", "named");
    writeHostFile(folder / "other.txt", "other");
    const std::string named = (folder / "named.txt").string();
    // Returning nullopt keeps the file that was asked for. The function holds `named` and `folder`
    // by reference, so both must live as long as files are opened.
    dos().readSubstitute = [&](const std::string& hostPath) -> std::optional<std::string> {
        if (hostPath == named) return (folder / "other.txt").string();
        return std::nullopt;
    };
    EXPECT_EQ(readAll(dosOpen(named, 0), 10), "other");
    EXPECT_EQ(readAll(dosOpen((folder / "OTHER.TXT").string(), 0), 10), "other");
    const int forWriting = dosOpen(named, 2);
    ASSERT_GE(forWriting, 0);
    EXPECT_EQ(readAll(forWriting, 10), "named");
}

TEST(DosFiles, DrivesMapToHostFoldersAndHostPathsNameHostFiles) {
    BootedPc pc;
    TempFolder other;
    writeHostFile(other / "Other.txt", "on d");
    mapDrive('d', other.path().string());

    int onD = dosOpen("d:\\other.TXT", 0);
    EXPECT_EQ(readAll(onD, 10), "on d");
    int host = dosOpen((other / "Other.txt").string(), 0);
    EXPECT_EQ(readAll(host, 10), "on d");
    // A host path's names are found without regard to case too, as a
    // program that adds ".HDX" to a name expects; the exact name first.
    int anyCase = dosOpen((other / "OTHER.TXT").string(), 0);
    EXPECT_EQ(readAll(anyCase, 10), "on d");
    writeHostFile(other / "other.txt", "exact");
    int exact = dosOpen((other / "other.txt").string(), 0);
    EXPECT_EQ(readAll(exact, 10), "exact");
    std::filesystem::remove(other / "other.txt");
    // Z: stands for the host's root: a host path /a/Other.txt is reached as Z:\a\Other.txt.
    std::string onZ = "Z:" + (other / "Other.txt").string();
    for (char& c : onZ) c = c == '/' ? '\\' : c;
    int root = dosOpen(onZ, 0);
    EXPECT_EQ(readAll(root, 10), "on d");

    ASSERT_TRUE(setCurrentDirectory("D:\\"));
    int current = dosOpen("other.txt", 0);
    EXPECT_EQ(readAll(current, 10), "on d");

    // An empty folder name removes the mapping, here even while D: is the current drive.
    mapDrive('D', "");
    EXPECT_EQ(dosOpen("D:\\other.txt", 0), -1);
}

TEST(DosFiles, AFullHandleTableRefusesTheNextOpen) {
    BootedPc pc;
    writeHostFile(pc.driveC / "f.txt", "x");
    std::vector<int> handles;
    // The first five handles are taken from the start, so 15 opens fill 5 to 19, the whole table
    // of 20.
    for (int i = 0; i < 15; i++) handles.push_back(dosOpen("C:\\f.txt", 0));
    EXPECT_EQ(handles.front(), 5);
    EXPECT_EQ(handles.back(), 19);
    Regs full = int21Path(0x3D, "C:\\f.txt");
    EXPECT_EQ(dosErrorOf(full), 4);
    ASSERT_EQ(dosClose(handles[3]), 0);
    EXPECT_EQ(dosOpen("C:\\f.txt", 0), handles[3]);
}

TEST(DosFiles, CreateEmptiesAnExistingFileAndAZeroWriteCutsIt) {
    BootedPc pc;
    writeHostFile(pc.driveC / "log.txt", "old contents");
    int handle = dosCreate("C:\\LOG.TXT");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(readHostFile(pc.driveC / "log.txt"), "");
    EXPECT_EQ(dosWrite(handle, "new text", 8), 8);
    EXPECT_EQ(dosSeek(handle, 3, SeekOrigin::Start), 3);
    // A write of zero bytes sets the file's length to the current position: "new text" cut at 3
    // leaves "new".
    EXPECT_EQ(dosWrite(handle, "", 0), 0);
    dosClose(handle);
    EXPECT_EQ(readHostFile(pc.driveC / "log.txt"), "new");
}

TEST(DosFiles, DeleteRemovesTheFile) {
    BootedPc pc;
    writeHostFile(pc.driveC / "Gone.tmp", "x");
    EXPECT_EQ(dosDelete("C:\\GONE.TMP"), 0);
    EXPECT_FALSE(std::filesystem::exists(pc.driveC / "Gone.tmp"));
    EXPECT_EQ(dosDelete("C:\\GONE.TMP"), -1);
}

TEST(DosFiles, ReadsAndWritesLargerThanTheTransferAreaArriveWhole) {
    BootedPc pc;
    std::string big(40000, '\0');
    // A period of 23 fits no power of two, so a piece that lands in the wrong place shows: shifted
    // by 512 bytes, the letters are off by 512 % 23 = 6.
    for (size_t i = 0; i < big.size(); i++) big[i] = char('a' + i % 23);
    int handle = dosCreate("C:\\big.bin");
    EXPECT_EQ(dosWrite(handle, big.data(), uint16_t(big.size())), int32_t(big.size()));
    EXPECT_EQ(readHostFile(pc.driveC / "big.bin"), big);
    EXPECT_EQ(dosSeek(handle, 0, SeekOrigin::Start), 0);
    EXPECT_EQ(readAll(handle, 50000), big);
}
}  // namespace

namespace {
TEST(DosFiles, ACallNestedInADiskCallKeepsTheOuterCallsBuffer) {
    BootedPc pc;
    writeHostFile(pc.driveC / "inner.txt", std::string(300, 'i'));
    int inner = dosOpen("C:\\inner.txt", 0);
    int outer = dosCreate("C:\\outer.txt");
    FarPtr bios = readVector(0x13);
    bool nested = false;
    std::string innerData(300, '\0');
    writeVector(0x13, registerHandler({0, 0x9100}, "nested reader", [&](Regs& r) {
                    if (r.ah() == 0x03 && !nested) {
                        // Set before the nested read, so that a disk call made on its behalf goes
                        // straight to the BIOS.
                        nested = true;
                        EXPECT_EQ(dosRead(inner, innerData.data(), 300), 300);
                    }
                    // The outer write reaches the BIOS after the nested read. Had that read used
                    // the same buffer, i's would end up in outer.txt in place of o's.
                    callAsInterrupt(bios, r);
                }));
    std::string data(300, 'o');
    EXPECT_EQ(dosWrite(outer, data.data(), 300), 300);
    EXPECT_TRUE(nested);
    EXPECT_EQ(innerData, std::string(300, 'i'));
    EXPECT_EQ(readHostFile(pc.driveC / "outer.txt"), data);
}
}  // namespace
