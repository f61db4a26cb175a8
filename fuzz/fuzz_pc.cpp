#include "fuzz/fuzz_pc.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>
#include <unistd.h>

#include "platform/addresses.h"
#include "platform/controls.h"
#include "platform/memory.h"

namespace fs = std::filesystem;

using namespace platform;

namespace {

// In memory when the machine offers it: a run creates and deletes files,
// which on a disk costs more than the rest of the run.
fs::path scratchParent() {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

const fs::path& scratchFolder() {
    static const fs::path folder = [] {
        std::string pattern = (scratchParent() / "dizerod-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(scratchFolder(), ignored);
        });
        return fs::path(pattern);
    }();
    return folder;
}

void emptyFolder(const fs::path& folder) {
    std::error_code ignored;
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (const auto& entry : fs::directory_iterator(folder)) {
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(entry.path());
    }
}

// Scan codes of the keys the viewer and the help index act on.
constexpr uint8_t VIEWER_KEYS[] = {
    0x48, 0x50, 0x4B, 0x4D,  // Up, Down, Left, Right
    0x49, 0x51, 0x47, 0x4F,  // PgUp, PgDn, Home, End
    0x41, 0x42, 0x44, 0x1C,  // F7, F8, F10, Enter
    0x35, 0x01, 0x3B, 0x00,  // /, Esc, F1, a keystroke of scan code 0
};

}  // namespace

FuzzPc::FuzzPc() : driveC(scratchFolder()) {
    emptyFolder(driveC);
    bootMachine({driveC.string()});
    m.events = &events;
}

void FuzzPc::writeFile(const std::string& name, std::string_view bytes) const {
    std::ofstream out(driveC / name, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string FuzzPc::readFile(const std::string& name) const {
    std::ifstream in(driveC / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> FuzzPc::files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(driveC)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ScriptedKey scriptedKey(uint8_t choice) { return {VIEWER_KEYS[choice % std::size(VIEWER_KEYS)]}; }

void typeKey(ScriptedKey key) {
    if (key.scanCode != 0) {
        pressKey(key.scanCode);
        releaseKey(key.scanCode);
        return;
    }
    uint16_t tail = peekWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL);
    uint16_t next = uint16_t(tail + 2 == BDA_KEYBOARD_BUFFER_END ? BDA_KEYBOARD_BUFFER : tail + 2);
    if (next == peekWord(BDA_SEGMENT, BDA_KEYBOARD_HEAD)) return;  // the buffer is full
    pokeWord(BDA_SEGMENT, tail, 0x0030);                           // '0' typed on the keypad with Alt
    pokeWord(BDA_SEGMENT, BDA_KEYBOARD_TAIL, next);
}
