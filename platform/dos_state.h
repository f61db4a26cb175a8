// The DOS kernel's host-side state: the file table over host files, the
// drive mapping, the registered programs and the processes. What a program
// can see (InDOS, the current PSP, the DTA, PSPs, handle tables, the memory
// chain) lives in emulated memory; the layout of DOS's own data is named here.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host_file_writes.h"
#include "platform/process.h"

namespace platform {

// DOS kernel data, offsets in DOS_DATA_SEGMENT.
constexpr uint16_t DOS_CRITICAL_ERROR_FLAG = 0x0000;  // byte: 1 while INT 24h runs
constexpr uint16_t DOS_INDOS_FLAG = 0x0001;           // byte: non-zero inside a function
constexpr uint16_t DOS_CURRENT_PSP = 0x0002;          // word
constexpr uint16_t DOS_CURRENT_DTA = 0x0004;          // far pointer
constexpr uint16_t DOS_CURRENT_DRIVE = 0x0008;        // byte: 0 = A:
constexpr uint16_t DOS_BLOCK_DEVICE = 0x0010;         // header of the disk driver, for INT 24h BP:SI
constexpr uint16_t DOS_BLOCK_DEVICE_SIZE = 0x0012;

// Native code of DOS, offsets in DOS_CODE_SEGMENT.
constexpr uint16_t DOS_INT20_ENTRY = 0x0100;
constexpr uint16_t DOS_INT21_ENTRY = 0x0110;
constexpr uint16_t DOS_INT24_ENTRY = 0x0120;
constexpr uint16_t DOS_INT28_ENTRY = 0x0130;

// The default IRET every vector points at before a service takes it.
constexpr uint16_t DEFAULT_IRET_OFFSET = 0xFF53;  // in BIOS_CODE_SEGMENT

// The command interpreter's memory: its PSP block (PSP and resident code),
// then its environment.
constexpr uint16_t COMMAND_BLOCK_PARAGRAPHS = 0x0100;
constexpr uint16_t COMMAND_ENV_PARAGRAPHS = 0x0020;
constexpr uint16_t COMMAND_INT2E_ENTRY = 0x0100;  // offset in COMMAND_PSP

// The PSP.
constexpr uint16_t PSP_PARAGRAPHS = 0x10;
constexpr uint16_t PSP_MEMORY_TOP = 0x02;      // word: first segment beyond the block
constexpr uint16_t PSP_INT22 = 0x0A;           // far: terminate address
constexpr uint16_t PSP_INT23 = 0x0E;           // far: Ctrl-Break
constexpr uint16_t PSP_INT24 = 0x12;           // far: critical error
constexpr uint16_t PSP_PARENT = 0x16;          // word
constexpr uint16_t PSP_HANDLES = 0x18;         // 20 bytes, 0xFF unused
constexpr uint16_t PSP_ENVIRONMENT = 0x2C;     // word
constexpr uint16_t PSP_HANDLE_COUNT = 0x32;    // word
constexpr uint16_t PSP_HANDLE_POINTER = 0x34;  // far
constexpr uint16_t PSP_DOS_CALL = 0x50;        // INT 21h, RETF
constexpr uint16_t PSP_COMMAND_TAIL = 0x80;    // count byte, text, CR
constexpr uint8_t PSP_DEFAULT_HANDLES = 20;
constexpr uint8_t HANDLE_UNUSED = 0xFF;
constexpr int COMMAND_TAIL_MAX = 126;

constexpr uint16_t MCB_OWNER_DOS = 0x0008;

// DOS error codes.
constexpr uint16_t DOS_INVALID_FUNCTION = 1;
constexpr uint16_t DOS_FILE_NOT_FOUND = 2;
constexpr uint16_t DOS_PATH_NOT_FOUND = 3;
constexpr uint16_t DOS_TOO_MANY_OPEN_FILES = 4;
constexpr uint16_t DOS_ACCESS_DENIED = 5;
constexpr uint16_t DOS_INVALID_HANDLE = 6;
constexpr uint16_t DOS_CHAIN_DESTROYED = 7;
constexpr uint16_t DOS_INSUFFICIENT_MEMORY = 8;
constexpr uint16_t DOS_INVALID_BLOCK = 9;
constexpr uint16_t DOS_INVALID_ACCESS = 12;
constexpr uint16_t DOS_DRIVE_NOT_READY = 21;
constexpr uint16_t DOS_NEGATIVE_SEEK = 131;

enum class Device : uint8_t { None, Console, Aux, Printer };

// One entry of the system file table: a device, or a host file with DOS's
// position in it.
struct SystemFile {
    int references = 0;  // handles that name it; 0 means the entry is free
    Device device = Device::None;
    int fd = -1;
    uint8_t access = 0;  // 0 read, 1 write, 2 read/write
    bool inheritable = true;
    char drive = 'C';
    uint32_t position = 0;
    std::string hostPath;
    PrivateCopy copy;  // an executable opened for writing
};
// System file table indexes of the standard devices.
constexpr uint8_t SFT_CONSOLE = 0;
constexpr uint8_t SFT_AUX = 1;
constexpr uint8_t SFT_PRINTER = 2;

// A drive: its host folder and its current directory, as host names below it.
struct DriveMapping {
    std::string root;
    std::vector<std::string> currentDirectory;
};

// What DOS knows of a loaded program beyond its PSP.
struct ProcessRecord {
    std::string name;
    uint16_t psp = 0;
    uint16_t codeSegment = 0;
    uint16_t dataSegment = 0;
    uint32_t heapTop = 0;  // next free byte in the data segment
    uint32_t heapEnd = 0;  // end of the heap in the data segment
    bool resident = false;
};

struct DosState {
    std::vector<SystemFile> files;
    std::map<char, DriveMapping> drives;
    std::vector<ProgramImage> programs;
    std::vector<ProcessRecord> processes;

    // Console output of the runs in progress, for their results; empty when
    // no run is going.
    std::string consoleLog;
    int runDepth = 0;
    // Whether console writes are also drawn on the screen (teletype).
    bool consoleOnScreen = true;
    // Every console write as it happens, for a host that streams it.
    std::function<void(std::string_view)> consoleSink;
    // The rest of a typed line that a console read has not taken yet.
    std::string consoleInput;
    // The host's say in which file an open for reading gets: given the
    // resolved host path, another existing file to open in its place, or
    // none for the file itself.
    std::function<std::optional<std::string>(const std::string& hostPath)> readSubstitute;

    uint16_t transferUsed = 0;         // bytes of the transfer area taken by calls in progress
    std::set<uint32_t> runningFrames;  // intercept frames whose handler runs

    bool inDosHeld = false;
    bool promptWaiting = false;

    DosState() = default;
    ~DosState();
    DosState(const DosState&) = delete;
    DosState& operator=(const DosState&) = delete;
};

}  // namespace platform
