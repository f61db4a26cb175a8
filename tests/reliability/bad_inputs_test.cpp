// Files, sources and executables that are not what they should be, a row
// each: what the user is told, the exit code, and that nothing was changed
// or lost.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/controls.h"
#include "program/data_layout.h"
#include "program/patch_block.h"
#include "startup/program_image.h"
#include "startup/self_patch.h"
#include "tests/support/host_files.h"
#include "tests/support/popup_rig.h"
#include "tests/support/temp_folder.h"
#include "tests/support/viewer_geometry.h"

namespace fs = std::filesystem;
using namespace platform;
using namespace helpformat;

namespace {

// errorBoxesSeen recognises a box only by one of these texts, so a message that is not listed here
// would go unrecorded.
const char* const ERROR_MESSAGES[] = {"OPEN of help failed", "File failure",      "Read error on index",
                                      "Seek/Index failure",  "REPORT THIS FAULT", "Create TMP failed",
                                      "Write TMP failed"};

// Every file under `folder` with its bytes ("/" for a folder).
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // The path is shortened by its text alone, so a link is listed under its own name and not
        // under that of its target.
        std::string name = entry.path().lexically_relative(folder).string();
        // The link test has to come first, because the other two follow links and would list a
        // link to a file as a second copy of that file. Only regular files are read: opening a
        // FIFO that no one writes would block the test.
        files[name] = entry.is_symlink()        ? "-> " + fs::read_symlink(entry.path()).string()
                      : entry.is_directory()    ? std::string("/")
                      : entry.is_regular_file() ? readHostFile(entry.path())
                                                : std::string("(not a file)");
    }
    return files;
}

// The messages of the error boxes on the screens before each key, in order.
std::vector<std::string> errorBoxesSeen(const PopupRig& rig) {
    std::vector<std::string> seen;
    // Adds one entry per snapshot, so a box still standing at a second key would be listed twice.
    for (const Snapshot& shot : rig.shots) {
        if (uint8_t(shot.at(10, 28)) != 0xC9) continue;  // the box's double corner
        // The longest messages have 19 characters, so 20 cells hold each of them. The comparison
        // looks at the start of the text only, which leaves the padding behind it out of account.
        std::string row = shot.text(12, 30, 20);
        for (const char* message : ERROR_MESSAGES)
            if (row.rfind(message, 0) == 0) seen.push_back(message);
    }
    return seen;
}

std::vector<std::string> repeat(const std::string& key, int times) {
    return std::vector<std::string>(size_t(times), key);
}
// Joins runs of keys for the case table: repeat("Down", 7) + repeat("Esc", 1) gives eight keys.
// The left operand is taken by value, so neither operand changes.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built on the first call and shared by the cases from then on. The topics' places in this list
// are what PRINTF_TOPIC and PUTS_TOPIC stand for, so the constants must follow any change of
// order.
const HelpFiles& standardFiles() {
    static const HelpFiles files =
        buildHelpFiles({numberedTopic("ABS", 3), numberedTopic("PRINTF", 30), numberedTopic("PUTS", 10)});
    return files;
}
uint32_t offsetOf(int topic) { return standardFiles().topicOffsets[size_t(topic)]; }
constexpr int PRINTF_TOPIC = 1;
constexpr int PUTS_TOPIC = 2;

// An index record as stored, its offset as given (no 0x1A rule).
std::string rawRecord(const std::string& key, int32_t offset) {
    // Starts as all zero bytes, so the first two bytes and the rest of a short key's field stay
    // zero.
    std::string record(HDX_RECORD_SIZE, '\0');
    // Stores the offset low byte first in bytes 2 to 5. The cast to unsigned makes the shifts well
    // defined for negative offsets: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; i++) record[size_t(2 + i)] = char(uint32_t(offset) >> (8 * i));
    // A key longer than its field is cut. One that fills the field exactly has no zero byte after
    // it.
    std::memcpy(record.data() + 6, key.data(), std::min(key.size(), size_t(HDX_KEY_SIZE)));
    return record;
}

// An index of `count` records W00000, W00001... all leading to PRINTF.
std::string manyRecords(int count) {
    // The five padded digits keep the records sorted as text, W00002 before W00010. Counting
    // starts at 0, so 32,767 records end with W32766, the word one case looks up.
    std::string hdx;
    for (int i = 0; i < count; i++) {
        char key[16];
        std::snprintf(key, sizeof key, "W%05d", i);
        hdx += rawRecord(key, int32_t(offsetOf(PRINTF_TOPIC)));
    }
    return hdx;
}

// A host folder in which no file can be created, as on a write-protected
// drive: a folder without write permission, or, for root, whom permissions
// do not stop, /sys.
fs::path unwritableFolder(const fs::path& scratch) {
    fs::path folder = scratch / "readonly";
    fs::create_directory(folder);
    // Read and execute permission remain so that folderContents can still list the folder, which
    // lies on the rig's C: drive.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    for (const fs::path& candidate : {folder, fs::path("/sys")}) {
        // Creating a file is the real test, since root succeeds in spite of the permissions. The
        // first folder that refuses is returned, and an empty path says that none did.
        std::ofstream probe(candidate / "probe.tmp");
        if (!probe) return candidate;
        probe.close();
        // The probe must go again, or it would remain in a folder that turned out to be writable.
        fs::remove(candidate / "probe.tmp");
    }
    return {};
}

// Puts at `path`, in place of its file, something that is no file: a FIFO
// (which no one writes), a character device (a link to one) or a socket.
void fifoAt(const fs::path& path) {
    // mkfifo fails on a name that exists, so the regular file has to be removed first.
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
}
void deviceAt(const fs::path& path) {
    fs::remove(path);
    // /dev/zero supplies bytes without end, so code that read it up to the end of the file would
    // never finish.
    fs::create_symlink("/dev/zero", path);
}
void socketAt(const fs::path& path) {
    fs::remove(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be strictly shorter than the field, because strcpy also stores the terminating
    // zero.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // It is bind that creates the socket's entry in the folder. Closing the descriptor afterwards
    // leaves that entry in place.
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

const std::string TMP_NAME = "cvnhv4.tmp";
// Also selects the check: a case that has this text as its shown value is compared with the
// window's frame row instead of its first text row. The text is 54 characters long, the width read
// there.
const char* const INDEX_STATUS = "[ Corvane help system: Use Cursors - Enter to select ]";

struct PopupCase {
    const char* name;
    // Runs before the first screen and folder listing are taken, so what it changes counts as the
    // state to be preserved.
    std::function<void(PopupRig&)> setUp;  // after the standard pair is on C:
    std::string word;                      // under the application's cursor
    std::vector<std::string> keys;         // then Esc until the pop-up ends
    std::vector<std::string> errorBoxes;   // in the order shown
    // Not looked at when the first expected box is "OPEN of help failed", as no window opens then.
    // Otherwise an empty string means that the first text row must be blank.
    std::string shown;                     // on the window's first text row, or its status line
};

// Each row sets up a damaged or missing file, opens the pop-up on a word, types the keys and
// leaves with Esc. Then the error boxes, the opened window, the restored screen and the contents
// of C: are compared with what the row expects.
TEST(BadInputs, PopupsReportTheirErrorBoxAndChangeNothing) {
    // Makes a setUp that replaces only the index and leaves the standard Help file. The bytes are
    // captured by value, because the function runs after the table has been built.
    auto hdx = [](std::string bytes) {
        return [bytes](PopupRig& rig) { writeHostFile(rig.pc.driveC / "HELP.HDX", bytes); };
    };
    // clang-format off
    const PopupCase cases[] = {
        {"an HDX file of 0 bytes", hdx(""), "printf", {}, {"File failure"}, INDEX_STATUS},
        {"an HDX file of 27 bytes", hdx(std::string(27, 'A')), "printf", {}, {"File failure"}, INDEX_STATUS},
        {"an HDX file of two records and a byte",
         hdx(rawRecord("ABS", 0) + rawRecord("PUTS", int32_t(offsetOf(PUTS_TOPIC))) + "P"), "puts", {}, {}, " PUTS"},
        {"an unsorted index: the word is missed, the index opens",
         hdx(rawRecord("ZETA", 0) + rawRecord("ABS", 0) + rawRecord("MID", 0)), "zeta", {"Up", "Down"}, {}, INDEX_STATUS},
        {"32,767 records", hdx(manyRecords(32767)), "W32766", {"End"}, {}, " PRINTF"},
        {"32,768 records: the index counts 32,767", hdx(manyRecords(32768)), "zzz", {"End", "PgDn", "Enter"}, {},
         INDEX_STATUS},
        {"40,000 records", hdx(manyRecords(40000)), "zzz", {"Home", "End", "PgUp", "Enter", "F8", "F7"}, {},
         INDEX_STATUS},
        {"a topic offset past the end of the Help file", hdx(rawRecord("PRINTF", 1 << 20)), "printf",
         {"Down", "PgDn", "End", "PgUp", "F8"}, {}, ""},
        {"a negative topic offset: the seek fails, the file's start shows", hdx(rawRecord("PRINTF", -5)), "printf",
         {"Down", "PgDn", "End", "PgUp"}, {}, " ABS"},
        {"a line of 10,000 bytes without a line end",
         [](PopupRig& rig) {
             // The index's single record points at offset 0, so the window opens on the long line.
             // Its first row shows 72 of the 10,000 bytes.
             writeHostFile(rig.pc.driveC / "HELP.HLP", std::string(10000, 'x'));
             writeHostFile(rig.pc.driveC / "HELP.HDX", rawRecord("PRINTF", 0));
         },
         "printf", repeat("PgDn", 3) + repeat("PgUp", 3) + repeat("End", 1), {}, std::string(72, 'x')},
        {"an index key holding a carriage return",
         hdx(rawRecord("ABS", 0) + rawRecord("PR\rINTF", int32_t(offsetOf(PRINTF_TOPIC)))), "abs", {"/", "Right"}, {},
         " ABS"},
        {"a Help file that is a folder",
         [](PopupRig& rig) {
             // The file has to go first, since a folder cannot be created under a name that a file
             // holds.
             fs::remove(rig.pc.driveC / "HELP.HLP");
             fs::create_directory(rig.pc.driveC / "HELP.HLP");
         },
         "printf", {}, {"OPEN of help failed"}, ""},
        {"no Help file", [](PopupRig& rig) { fs::remove(rig.pc.driveC / "HELP.HLP"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"no HDX file", [](PopupRig& rig) { fs::remove(rig.pc.driveC / "HELP.HDX"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"a Help file that is a FIFO", [](PopupRig& rig) { fifoAt(rig.pc.driveC / "HELP.HLP"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"an HDX file that is a FIFO", [](PopupRig& rig) { fifoAt(rig.pc.driveC / "HELP.HDX"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"a Help file that is a character device", [](PopupRig& rig) { deviceAt(rig.pc.driveC / "HELP.HLP"); },
         "printf", {}, {"OPEN of help failed"}, ""},
        {"an HDX file that is a character device", [](PopupRig& rig) { deviceAt(rig.pc.driveC / "HELP.HDX"); },
         "printf", {}, {"OPEN of help failed"}, ""},
        {"a Help file that is a socket", [](PopupRig& rig) { socketAt(rig.pc.driveC / "HELP.HLP"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"an HDX file that is a socket", [](PopupRig& rig) { socketAt(rig.pc.driveC / "HELP.HDX"); }, "printf", {},
         {"OPEN of help failed"}, ""},
        {"a folder under the TMP name", [](PopupRig& rig) { fs::create_directory(rig.pc.driveC / TMP_NAME); }, "printf",
         repeat("Down", 7) + repeat("Esc", 1) + repeat("PgDn", 1) + repeat("Home", 1) + repeat("Down", 7),
         {"Create TMP failed", "Write TMP failed"}, " PRINTF"},
        {"the TMP name on a write-protected drive",
         [](PopupRig& rig) {
             fs::path folder = unwritableFolder(rig.pc.driveC);
             // A failed ASSERT leaves this lambda only; the case itself would still run on.
             ASSERT_FALSE(folder.empty()) << "no folder refuses a new file here";
             // Only the TMP file moves to D:. The Help files stay readable on C:, so the refusal
             // hits nothing but the creation of the TMP file.
             mapDrive('D', folder.string());
             std::strcpy(rig.patch.tmpFile, "D:\\CVNHV4.TMP");
         },
         "printf", repeat("Down", 7), {"Create TMP failed"}, " PRINTF"},
        {"a link at the TMP name to a file of the user's: the link goes, the file stays",
         [](PopupRig& rig) {
             writeHostFile(rig.pc.driveC / "NOTES.TXT", "the user's notes\n");
             // The target is relative and is looked up in the link's own folder. Writing through
             // the link would change NOTES.TXT, which the folder comparison at the end would show.
             fs::create_symlink("NOTES.TXT", rig.pc.driveC / TMP_NAME);
         },
         "printf", repeat("Down", 7) + repeat("PgDn", 2) + repeat("PgUp", 1), {}, " PRINTF"},
        {"a link planted at the TMP name just before its creation",
         [](PopupRig& rig) {
             writeHostFile(rig.pc.driveC / "NOTES.TXT", "the user's notes\n");
             fs::path link = rig.pc.driveC / TMP_NAME;
             // The link's path is captured by value, as the hook runs long after setUp has
             // returned. Function 3Ch of INT 21h creates a file, so the link appears after
             // anything the pop-up did earlier about that name.
             rig.onDosCall = [link](const Regs& regs) {
                 if (regs.ah() == 0x3C) fs::create_symlink("NOTES.TXT", link);
             };
         },
         "printf", repeat("Down", 7), {"Create TMP failed"}, " PRINTF"},
        {"a stored screen segment outside the display memory",
         [](PopupRig& rig) { rig.patch.screenSegment = 0x1234; }, "printf", {"/", "Down", "Esc", "F10", "PgDn"}, {},
         " PRINTF"},
    };
    // clang-format on
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.name);
        PopupRig rig;
        writeHelpFiles(standardFiles(), rig.pc.driveC);
        c.setUp(rig);
        rig.cursorOnWord(c.word, 3);
        const Snapshot before = rig.snapshot();
        auto filesBefore = folderContents(rig.pc.driveC);
        // The TMP name is left out of both listings and judged separately below, since some cases
        // put a folder or a link there and the link may rightly disappear.
        filesBefore.erase(TMP_NAME);
        // Forty are more than needed, so that the pop-up closes from whatever depth the case's
        // keys have reached.
        rig.keys(c.keys + repeat("Esc", 40));
        // Drops the Esc keys left over once the pop-up has ended, so they are not delivered to the
        // application.
        rig.afterEachPopup = [&rig] { rig.pc.events.steps.clear(); };
        rig.run();

        EXPECT_EQ(errorBoxesSeen(rig), c.errorBoxes);
        const Snapshot& opened = rig.opened();
        if (!c.errorBoxes.empty() && c.errorBoxes[0] == "OPEN of help failed") {
            EXPECT_EQ(rig.shots.size(), 2u) << "no window after the box";
        } else if (c.shown == INDEX_STATUS) {
            // Each expected box takes one snapshot before the window opens. With the 0-byte index,
            // shots[0] holds the box and shots[1] the index.
            EXPECT_EQ(rig.shots[c.errorBoxes.size()].text(LOWER_WINDOW.frameTop, 6, 54), c.shown);
        } else {
            EXPECT_EQ(textRow(opened, LOWER_WINDOW.textTop()), c.shown);
        }
        EXPECT_EQ(rig.last().cells, before.cells) << "the screen was not put back";
        EXPECT_EQ(rig.last().cursorShape, before.cursorShape);
        auto filesAfter = folderContents(rig.pc.driveC);
        if (filesAfter.count(TMP_NAME)) {
            const std::string& left = filesAfter[TMP_NAME];
            // These are folderContents' marks for a folder and a link, which only the case itself
            // can have put there. File contents under this name mean that the pop-up did not
            // delete its own TMP file.
            EXPECT_TRUE(left == "/" || left.rfind("-> ", 0) == 0) << "a TMP file was left behind";
        }
        filesAfter.erase(TMP_NAME);
        EXPECT_EQ(filesAfter, filesBefore);
    }
}

// A booted PC with dizerod registered and its executable on C:, holding the
// delivered block, and a hook on DOS calls around the start.
struct ExePc : BootedPc {
    fs::path exe = driveC / "dizerod.exe";
    std::string original;
    // Gets the registers by reference and runs before they are copied, so a change it makes
    // reaches DOS and shows in `asked`.
    std::function<void(Regs&)> beforeDos;  // sees every INT 21h before DOS
    std::function<void(const Regs& asked, const Regs& answered)> afterDos;

    ExePc() {
        startup::registerDizerod();
        auto block = program::deliveredPatchBlock();
        // Places the block 0x100 bytes after PATCH_SEARCH_START, with zeros on both sides.
        // patched() computes its offset from the same sum, so the two must change together.
        original.assign(startup::PATCH_SEARCH_START + 0x100, '\0');
        original.append(block.begin(), block.end());
        original.append(0x100, '\0');
        writeHostFile(exe, original);
        fs::permissions(exe, fs::perms(0755));
        // Has to be read before the vector is overwritten, or the hook would call itself.
        previousDos = readVector(0x21);
        // The handler keeps a pointer to this object, so an ExePc must stay where it was built
        // while its PC runs.
        registerHandler(DOS_HOOK, "test-dos-hook", [this](Regs& regs) {
            if (beforeDos) beforeDos(regs);
            // DOS returns its answer in the same registers. The copy keeps the function number and
            // the count asked for, which afterDos needs to recognise the call.
            Regs asked = regs;
            callAsInterrupt(previousDos, regs);
            if (afterDos) afterDos(asked, regs);
        });
        writeVector(0x21, DOS_HOOK);
    }
    // The bytes the executable holds after a patch with -twi.
    std::string patched() const {
        std::string bytes = original;
        // The expected file differs from the delivered one in this single byte, so a patch that
        // touched anything else would fail the comparison.
        bytes[startup::PATCH_SEARCH_START + 0x100 + offsetof(program::PatchBlock, textColour)] = 0x0F;
        return bytes;
    }
    // DS:DX is read as a name only when AH is 3Dh, the call that opens a file; for other functions
    // it may point at anything.
    bool opensExe(const Regs& regs) const { return regs.ah() == 0x3D && peekString(regs.ds, regs.dx) == exe.string(); }
    RunResult start() { return runProgram("dizerod", {"-twi"}, exe.string()); }

    static constexpr FarPtr DOS_HOOK{0x0000, 0xEF00};
    FarPtr previousDos{};
};

// The patching line's outcome in the start's output.
std::string patchOutcome(const std::string& output) {
    // The 12 skipped characters are "** Patching " itself, and the outcome starts right after the
    // " **" that closes the name. From "** Patching X **  patched OK" comes "  patched OK", which
    // is why the expected outcomes begin with two spaces.
    size_t line = output.find("** Patching ");
    if (line == std::string::npos) return "(no patching line)";
    size_t from = output.find(" **", line + 12) + 3;
    return output.substr(from, output.find("\r\n", from) - from);
}

// Puts `bytes` in place of the file at `path`, as an installer does.
void replaceFile(const fs::path& path, const std::string& bytes) {
    fs::path fresh = path.string() + ".new";
    writeHostFile(fresh, bytes);
    // Differs from the 0755 of the original, so the mode check can tell whether the replacement
    // kept its own permissions.
    fs::permissions(fresh, fs::perms(0644));
    // The rename swaps the name to a new file in one step. Whoever has the old file open goes on
    // reading and writing the old one, no longer the file at this path.
    fs::rename(fresh, path);
}

// The start run in a child process, which `inChild` may limit or kill; the
// patching outcome it reported, or how it ended.
std::string startInChild(ExePc& pc, const std::function<void()>& inChild) {
    int out[2];
    if (pipe(out) != 0) return "(no pipe)";
    // The child gets a copy of the whole emulated PC. Hooks and limits set there do not reach the
    // parent, while the executable on disk is shared and can be examined afterwards.
    pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        inChild();
        RunResult result = pc.start();
        std::string report = patchOutcome(result.output) + (result.resident ? "" : " (not resident)");
        if (write(out[1], report.data(), report.size()) < 0) _exit(2);
        // Leaves without running the destructors and exit handlers inherited from the test
        // process, so cleaning up remains the parent's task.
        _exit(0);
    }
    // While the parent held its own copy of the writing end, read would never report the end of
    // the data and the loop would hang.
    close(out[1]);
    std::string report;
    char buffer[256];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed during the start has written no report, so the signal takes its place: 9 for
    // SIGKILL.
    if (WIFSIGNALED(status)) return "(killed by signal " + std::to_string(WTERMSIG(status)) + ")";
    return report;
}

struct PatchCase {
    const char* name;
    std::function<std::string(ExePc&)> run;  // the outcome
    std::string outcome;
    // What the executable's path holds afterwards: the old file, the new,
    // or what replaced it.
    std::function<std::vector<std::string>(const ExePc&)> allowed;
    // The cases that end with the replacement expect 0644 instead, and the read-only one 0555.
    fs::perms mode = fs::perms(0755);  // of the file at the path afterwards
};

// The literal is split because E is a hexadecimal digit: written together, "\x7FE" would be read
// as one escape.
const std::string OTHER_PROGRAM =
    "\x7F"
    "ELF another program, without a stored block";

// Each row lets the start patch its executable while something interferes, then compares the whole
// file at the path with the contents allowed there. A half-written executable matches none of
// them.
TEST(BadInputs, AFailedPatchIsReportedAndLeavesTheOldExecutable) {
    auto old = [](const ExePc& pc) { return std::vector<std::string>{pc.original}; };
    // A kill may come before or after the new contents are in place, so either complete file is
    // accepted.
    auto oldOrNew = [](const ExePc& pc) { return std::vector<std::string>{pc.original, pc.patched()}; };
    auto replacement = [](const ExePc&) { return std::vector<std::string>{OTHER_PROGRAM}; };
    auto started = [](ExePc& pc) {
        RunResult result = pc.start();
        return patchOutcome(result.output) + (result.resident ? "" : " (not resident)");
    };
    // Builds a case that kills the start after the first DOS call for which `point` holds. The
    // hook is set inside the child, so the test process is not killed, and SIGKILL gives the child
    // no chance to clean up.
    auto killedAt = [](std::function<bool(const Regs& asked, const Regs& answered)> point) {
        return [point](ExePc& pc) {
            return startInChild(pc, [&pc, point] {
                pc.afterDos = [point](const Regs& asked, const Regs& answered) {
                    if (point(asked, answered)) kill(getpid(), SIGKILL);
                };
            });
        };
    };
    // clang-format off
    const PatchCase cases[] = {
        {"a start that patches", started, "  patched OK", [](const ExePc& pc) { return std::vector<std::string>{pc.patched()}; }},
        {"a read-only executable",
         [started](ExePc& pc) {
             fs::permissions(pc.exe, fs::perms(0555));
             return started(pc);
         },
         "  Can not find EXE.", old, fs::perms(0555)},
        {"an executable replaced by another program before the patch",
         [started](ExePc& pc) {
             // The swap happens before DOS sees the open call, so the start opens a program that
             // holds no stored block.
             pc.beforeDos = [&pc](Regs& regs) {
                 if (pc.opensExe(regs)) replaceFile(pc.exe, OTHER_PROGRAM);
             };
             return started(pc);
         },
         "  Unable to apply patch!", replacement, fs::perms(0644)},
        {"an executable replaced while its patch is written",
         [started](ExePc& pc) {
             pc.afterDos = [&pc](const Regs& asked, const Regs&) {
                 // Function 40h writes to a file, and the count in CX tells the block's write from
                 // other output. DOS has already answered it, so the path changes hands after the
                 // write but before the start has finished.
                 if (asked.ah() == 0x40 && asked.cx == program::PATCH_BLOCK_SIZE) replaceFile(pc.exe, OTHER_PROGRAM);
             };
             return started(pc);
         },
         "  Failed to write patch block", replacement, fs::perms(0644)},
        {"a file-size limit below the executable's size: the write fails, no signal ends the start",
         [](ExePc& pc) {
             return startInChild(pc, [] {
                 // 64 bytes is far below the executable's size. Going over the limit raises
                 // SIGXFSZ, which by default ends the process. The limit applies to files and not
                 // to pipes, so the child can still report.
                 rlimit limit{64, 64};
                 setrlimit(RLIMIT_FSIZE, &limit);
             });
         },
         "  Failed to write patch block", old},
        {"killed once the executable is open",
         killedAt([](const Regs& asked, const Regs& answered) { return asked.ah() == 0x3D && !answered.carry(); }),
         "(killed by signal 9)", oldOrNew},
        {"killed once the block is written",
         killedAt([](const Regs& asked, const Regs&) { return asked.ah() == 0x40 && asked.cx == program::PATCH_BLOCK_SIZE; }),
         "(killed by signal 9)", oldOrNew},
        {"killed once the executable is closed",
         killedAt([](const Regs& asked, const Regs&) { return asked.ah() == 0x3E; }), "(killed by signal 9)", oldOrNew},
    };
    // clang-format on
    for (const PatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExePc pc;
        EXPECT_EQ(c.run(pc), c.outcome);
        std::vector<std::string> allowed = c.allowed(pc);
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), readHostFile(pc.exe)), allowed.end())
            << "the executable holds neither the old file nor the new";
        EXPECT_EQ(fs::status(pc.exe).permissions(), c.mode);
        // Holds for the killed starts too, where no code could run to delete a copy.
        for (const auto& entry : fs::directory_iterator(pc.driveC))
            EXPECT_NE(entry.path().filename().string().rfind(".dizerod.exe.", 0), 0u)
                << "a copy was left beside the executable: " << entry.path();
    }
}

struct HcResult {
    // Stays -1 when the shell did not exit normally, a value that no case expects.
    int exitCode = -1;
    std::string errors;  // its standard error
};

// dizerod-hc run on `source` in `folder`, compiling to HELP.HLP there.
HcResult compileSource(const fs::path& folder, const std::string& source, bool transliterate) {
    writeHostFile(folder / "source.txt", source);
    // Changing into the folder first lets the source be given without a path, so messages begin
    // with plain "source.txt:" as the cases expect.
    std::string command = "cd '" + folder.string() +
                          "' && '" DIZEROD_BINARY_DIR "/bin/dizerod-hc' source.txt -o HELP.HLP" +
                          (transliterate ? " --transliterate" : "") + " 2>errors.txt";
    int status = std::system(command.c_str());
    HcResult result;
    // std::system returns a wait status, from which the exit code has to be extracted.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.errors = readHostFile(folder / "errors.txt");
    fs::remove(folder / "errors.txt");
    return result;
}

struct SourceCase {
    const char* name;
    std::string source;
    bool transliterate;
    int exitCode;
    // Places are given as line and column, counted from 1: in "caf\xC3(" on the second line the
    // bad byte is the fourth, hence 2:4.
    std::string error;   // in its message, "" for none
    // Also decides which checks run: an empty string means that the source must be refused.
    std::string sameAs;  // a source it compiles to the same pair as, "" when refused
};

const std::string PLAIN_SOURCE = "%%PRINTF formatted output\nprintf writes\n  indented\n%%PUTS {rule=1}\nputs writes\n";

// Compiles each source over an existing pair of files. A refusal must name the place and leave the
// pair alone, while an accepted source must give the same bytes as its plain counterpart.
TEST(BadInputs, HelpSourcesAreRefusedWithTheirPlaceOrCompiledAsTheirText) {
    // clang-format off
    const SourceCase cases[] = {
        {"a NUL byte", std::string("%%PRINTF x\nprint\0f\n", 20), false, 1,
         "source.txt:2:6: control character 0x00 cannot be stored", ""},
        {"CR LF line ends", "%%PRINTF formatted output\r\nprintf writes\r\n  indented\r\n%%PUTS {rule=1}\r\nputs writes\r\n",
         false, 0, "", PLAIN_SOURCE},
        {"a byte-order mark", "\xEF\xBB\xBF" + PLAIN_SOURCE, false, 0, "", PLAIN_SOURCE},
        {"a byte-order mark under transliteration", "\xEF\xBB\xBF" + PLAIN_SOURCE, true, 0, "", PLAIN_SOURCE},
        {"invalid UTF-8 under transliteration", "%%CAFE\ncaf\xC3(\n", true, 1,
         "source.txt:2:4: byte 0xC3 is not valid UTF-8", ""},
        {"a truncated UTF-8 character at the end", "%%CAFE\ncaf\xE2\x80", true, 1,
         "source.txt:2:4: byte 0xE2 is not valid UTF-8", ""},
        {"an overlong UTF-8 form", "%%CAFE\n\xC0\xAF\n", true, 1, "source.txt:2:1: byte 0xC0 is not valid UTF-8", ""},
        {"UTF-8 without transliteration", "%%CAFE\ncaf\xC3\xA9\n", false, 1,
         "source.txt:2:4: byte 0xC3 is outside 7-bit ASCII", ""},
    };
    // clang-format on
    TempFolder tempFolder;
    fs::path folder = tempFolder.path();
    std::string stale = "the Help file of an earlier compile";
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each case, because an accepted source replaces both files. An accepted
        // compile that wrote nothing would be noticed too, as the old text differs from the pair
        // compiled for comparison.
        writeHostFile(folder / "HELP.HLP", stale);
        writeHostFile(folder / "HELP.HDX", stale);
        HcResult result = compileSource(folder, c.source, c.transliterate);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
        EXPECT_EQ(readHostFile(folder / "source.txt"), c.source);
        if (c.sameAs.empty()) {
            EXPECT_NE(result.errors.find(c.error), std::string::npos) << result.errors;
            EXPECT_EQ(readHostFile(folder / "HELP.HLP"), stale) << "a refused source changed the Help file";
            EXPECT_EQ(readHostFile(folder / "HELP.HDX"), stale);
        } else {
            EXPECT_EQ(result.errors, "");
            // Both files must be read before the next compile, which writes to the same names.
            std::string help = readHostFile(folder / "HELP.HLP"), hdx = readHostFile(folder / "HELP.HDX");
            // The counterpart is compiled without transliteration even when the case used it, so
            // the option must make no difference to plain ASCII text.
            EXPECT_EQ(compileSource(folder, c.sameAs, false).exitCode, 0);
            EXPECT_EQ(help, readHostFile(folder / "HELP.HLP"));
            EXPECT_EQ(hdx, readHostFile(folder / "HELP.HDX"));
        }
    }
}

}  // namespace
