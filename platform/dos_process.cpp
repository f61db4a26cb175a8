/*
 * Loads and runs registered programs as DOS processes: runProgram builds the environment, PSP,
 * code and data areas in emulated memory, then calls the program's entry function on the host. The
 * terminate, exit and keep-resident services end a program by throwing ProcessExit, which the
 * innermost runProgram catches, so nested runs end one at a time. A ProcessRecord, found through
 * the active data segment, tells the heap and handler functions which program is calling. A
 * resident program keeps its memory and files after its run; another one's are released.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/addresses.h"
#include "platform/dos_kernel.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/process.h"

namespace platform {

namespace {
constexpr uint16_t KEEP_MINIMUM = 6;  // paragraphs DOS keeps of a resident program at least
// Bounds the scan of a parent's environment, so a block without its closing double zero cannot
// keep the copy going.
constexpr uint16_t ENVIRONMENT_MAX = 0x8000;

// How a process ends: thrown by the end-process functions, caught where the
// process was started.
struct ProcessExit {
    uint8_t code;
    bool resident;
};

bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

// The result points into the program table and holds only until that table changes.
const ProgramImage* findProgram(std::string_view name) {
    for (const ProgramImage& image : dos().programs)
        if (sameName(image.name, name)) return &image;
    return nullptr;
}

ProcessRecord* recordForData(uint16_t dataSegment) {
    for (ProcessRecord& record : dos().processes)
        if (record.dataSegment == dataSegment) return &record;
    return nullptr;
}

// Needs a running program: without a record for the active data segment it raises an emulator
// fault instead of returning.
ProcessRecord& runningRecord() {
    ProcessRecord* record = recordForData(machine().activeDs);
    if (!record) {
        char what[64];
        std::snprintf(what, sizeof what, "no program runs with the active data segment %04X", machine().activeDs);
        emulatorFault(what);
    }
    return *record;
}

// The full DOS path of a program (host paths as they stand), as the
// environment block names it.
std::string fullProgramPath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char drive = currentDrive();
    std::string_view rest = path;
    if (rest.size() >= 2 && rest[1] == ':') {
        drive = char(std::toupper(uint8_t(rest[0])));
        rest.remove_prefix(2);
    }
    std::string full = std::string(1, drive) + ":\\";
    // A relative path gets the drive's current directory put in: with SUB current on C, "x.exe"
    // becomes "C:\SUB\X.EXE". An unmapped drive adds nothing.
    if (rest.empty() || (rest[0] != '\\' && rest[0] != '/')) {
        auto mapping = dos().drives.find(drive);
        if (mapping != dos().drives.end())
            for (const std::string& name : mapping->second.currentDirectory) full += name + "\\";
    } else {
        rest.remove_prefix(1);
    }
    full += rest;
    for (char& c : full) c = c == '/' ? '\\' : char(std::toupper(uint8_t(c)));
    return full;
}

// The parent's variables, then the word 1 and the program's path.
std::vector<uint8_t> childEnvironment(uint16_t parentPsp, const std::string& programPath) {
    std::vector<uint8_t> bytes;
    uint16_t parentEnv = peekWord(parentPsp, PSP_ENVIRONMENT);
    if (parentEnv) {
        for (uint16_t i = 0; i + 1 < ENVIRONMENT_MAX; i++) {
            uint8_t c = peekByte(parentEnv, i);
            // A zero right after a zero ends the variables: of "A=1", 0, "B=2", 0, 0 all but the
            // last zero is copied, and that one is added below.
            if (c == 0 && (i == 0 || peekByte(parentEnv, uint16_t(i - 1)) == 0)) break;
            bytes.push_back(c);
        }
    }
    bytes.push_back(0);
    // The word 1, low byte first.
    bytes.push_back(1);
    bytes.push_back(0);
    bytes.insert(bytes.end(), programPath.begin(), programPath.end());
    bytes.push_back(0);
    return bytes;
}

// One argument as a C start-up reads it back: quoted when it holds blanks or
// quotes, with the backslashes before a quote doubled.
std::string quoteArgument(const std::string& arg) {
    // An empty argument is quoted too, or it would vanish between the blanks.
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning: one before a
        // quote becomes three, two for itself and one for the quote, while before other characters
        // it stays one.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        out += c;
        slashes = 0;
    }
    // These stand before the closing quote, which an undoubled backslash would turn into a literal
    // one.
    out.append(slashes * 2, '\\');
    return out + "\"";
}

// The arguments as a command tail; DOS keeps no more than 126 characters.
std::string commandTail(const std::vector<std::string>& args) {
    std::string tail;
    for (const std::string& arg : args) tail += " " + quoteArgument(arg);
    if (tail.size() > size_t(COMMAND_TAIL_MAX)) tail.resize(COMMAND_TAIL_MAX);
    return tail;
}

// Puts the vectors a process may have changed for itself back from its PSP.
void restoreProcessVectors(uint16_t psp) {
    writeVector(0x22, peekFar(psp, PSP_INT22));
    writeVector(0x23, peekFar(psp, PSP_INT23));
    writeVector(0x24, peekFar(psp, PSP_INT24));
}

// Restores what a run changed on the host side, however the run ends.
struct RunScope {
    Machine& m;
    uint16_t ds, cs;
    // Length of the console log when the run began; what follows is this run's output, nested runs
    // included.
    size_t logStart;
    RunResult& result;
    ~RunScope() {
        m.activeDs = ds;
        m.activeCs = cs;
        DosState& state = *m.dos;
        result.output = state.consoleLog.substr(logStart);
        // The outer runs still cut their output from the log, so it is emptied only when the
        // outermost ends.
        if (--state.runDepth == 0) state.consoleLog.clear();
    }
};

std::string blockName(const std::string& name) {
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. "C:\DIR\FOO.EXE" ends up as "FOO".
    std::string base = name.substr(name.find_last_of("\\/:") + 1);
    return base.substr(0, base.find('.'));
}
}  // namespace

void registerProgram(ProgramImage image) {
    // 0x1000 paragraphs of 16 bytes are 64 KB, all that a 16-bit offset can reach.
    if (uint32_t(image.dataParagraphs) + image.heapParagraphs > 0x1000)
        emulatorFault("program " + image.name + ": data and heap exceed one segment");
    auto& programs = dos().programs;
    for (ProgramImage& known : programs) {
        // A program registered again under its name, in any case, replaces the old one, so
        // findProgram has one match at most.
        if (sameName(known.name, image.name)) {
            known = std::move(image);
            return;
        }
    }
    programs.push_back(std::move(image));
}

// `name` picks the registered program; `exePath` is the host file for its initial data and, when
// given, the path shown in the environment.
RunResult runProgram(const std::string& name, const std::vector<std::string>& args, const std::string& exePath) {
    Machine& m = machine();
    DosState& state = dos();
    RunResult result;
    // Raised before the first early return, since RunScope lowers it on every way out.
    state.runDepth++;
    // Declared after result, so that result still exists when the destructor writes the output
    // into it.
    RunScope scope{m, m.activeDs, m.activeCs, state.consoleLog.size(), result};

    const ProgramImage* found = findProgram(name);
    if (!found) {
        consoleWrite("Bad command or file name\r\n");
        result.exitCode = 1;
        return result;
    }
    ProgramImage image = *found;  // the table may change while the program runs
    uint16_t parent = currentPsp();
    std::string path = fullProgramPath(exePath.empty() ? name : exePath);

    std::vector<uint8_t> environment = childEnvironment(parent, path);
    uint16_t largest = 0;
    // Rounded up to whole paragraphs: 35 bytes take 3.
    uint16_t envSegment = allocateBlock(uint16_t((environment.size() + 15) / 16), parent, largest);
    uint32_t paragraphs = uint32_t(PSP_PARAGRAPHS) + image.codeParagraphs + image.dataParagraphs + image.heapParagraphs;
    // The size is checked before it is narrowed: 0x10010 paragraphs would otherwise pass as 0x10.
    uint16_t psp = envSegment && paragraphs <= 0xFFFF ? allocateBlock(uint16_t(paragraphs), parent, largest) : 0;
    if (!psp) {
        if (envSegment) freeBlock(envSegment);
        consoleWrite("Program too big to fit in memory\r\n");
        result.exitCode = 1;
        return result;
    }
    // Both blocks were allocated in the parent's name because the PSP segment was not known yet.
    // Now the child owns them, and freeBlocksOwnedBy can release them together. The owner word is
    // in the paragraph before each block.
    pokeWord(uint16_t(envSegment - 1), MCB_OWNER, psp);
    pokeWord(uint16_t(psp - 1), MCB_OWNER, psp);
    setBlockName(envSegment, blockName(path));
    setBlockName(psp, blockName(path));
    copyToMemory(envSegment, 0, environment.data(), uint32_t(environment.size()));
    uint32_t bytes = paragraphs * 16;
    std::memset(memoryAt(psp, 0, bytes), 0, bytes);
    // Must follow the clearing above, which covers the PSP as well.
    buildPsp(psp, uint16_t(psp + paragraphs), parent, envSegment, commandTail(args));
    initHandleTable(psp, parent);

    ProcessRecord record;
    record.name = image.name;
    record.psp = psp;
    // The block holds PSP, code, data and heap in that order: with the PSP at 0x2000 and 0x100
    // paragraphs of code, code starts at 0x2010 and data at 0x2110.
    record.codeSegment = uint16_t(psp + PSP_PARAGRAPHS);
    record.dataSegment = uint16_t(record.codeSegment + image.codeParagraphs);
    // Heap bounds are byte offsets in the data segment: 0x20 paragraphs of data and 0x10 of heap
    // give 0x200 and 0x300.
    record.heapTop = uint32_t(image.dataParagraphs) * 16;
    record.heapEnd = (uint32_t(image.dataParagraphs) + image.heapParagraphs) * 16;
    if (image.initialData) {
        std::vector<uint8_t> data = image.initialData(executableReader(exePath));
        // Data longer than the data area is cut off before the heap; shorter data leaves the rest
        // zero.
        copyToMemory(record.dataSegment, 0, data.data(), uint32_t(std::min<size_t>(data.size(), record.heapTop)));
    }
    // The table holds a copy, so heap changes made during the run do not show in the local record.
    state.processes.push_back(record);

    FarPtr parentDta = currentDta();
    setCurrentPsp(psp);
    setCurrentDta({PSP_COMMAND_TAIL, psp});
    m.activeDs = record.dataSegment;
    m.activeCs = record.codeSegment;

    // Stands if the entry function simply returns: exit code 0, not resident.
    ProcessExit exit{0, false};
    try {
        image.entry();
    } catch (const ProcessExit& ended) {
        exit = ended;
    }

    // Reads the saved vectors from the PSP, so it has to come before the blocks are freed.
    restoreProcessVectors(psp);
    if (exit.resident) {
        // Looked up anew, because nested runs may have moved or removed records.
        for (ProcessRecord& kept : dos().processes)
            if (kept.psp == psp) kept.resident = true;
    } else {
        closeProcessFiles(psp);
        freeBlocksOwnedBy(psp);
    }
    setCurrentPsp(parent);
    setCurrentDta(parentDta);
    result.exitCode = exit.code;
    result.resident = exit.resident;
    return result;
}

void buildPsp(uint16_t psp, uint16_t memoryTop, uint16_t parentPsp, uint16_t environment,
              std::string_view commandTail) {
    std::memset(memoryAt(psp, 0, 0x100), 0, 0x100);
    pokeByte(psp, 0x00, 0xCD);  // INT 20h
    pokeByte(psp, 0x01, 0x20);
    pokeWord(psp, PSP_MEMORY_TOP, memoryTop);
    // The vectors in force at load time are kept here for restoreProcessVectors.
    pokeFar(psp, PSP_INT22, readVector(0x22));
    pokeFar(psp, PSP_INT23, readVector(0x23));
    pokeFar(psp, PSP_INT24, readVector(0x24));
    pokeWord(psp, PSP_PARENT, parentPsp);
    pokeWord(psp, PSP_ENVIRONMENT, environment);
    pokeByte(psp, PSP_DOS_CALL, 0xCD);  // INT 21h, RETF
    pokeByte(psp, PSP_DOS_CALL + 1, 0x21);
    pokeByte(psp, PSP_DOS_CALL + 2, 0xCB);
    size_t length = std::min<size_t>(commandTail.size(), COMMAND_TAIL_MAX);
    pokeByte(psp, PSP_COMMAND_TAIL, uint8_t(length));
    copyToMemory(psp, PSP_COMMAND_TAIL + 1, commandTail.data(), uint32_t(length));
    // The count leaves out the CR. With the full 126 characters the text fills 0x81 to 0xFE and
    // the CR takes 0xFF, the last byte of the PSP.
    pokeByte(psp, uint16_t(PSP_COMMAND_TAIL + 1 + length), '\r');
}

void serveTerminate(Regs&) {
    if (dos().runDepth == 0) return;  // the command interpreter stays
    throw ProcessExit{0, false};
}

void serveExit(Regs& regs) {
    if (dos().runDepth == 0) return dosFail(regs, DOS_INVALID_FUNCTION);  // the command interpreter stays
    throw ProcessExit{regs.al(), false};
}

void serveKeepResident(Regs& regs) {
    if (dos().runDepth == 0) return dosFail(regs, DOS_INVALID_FUNCTION);
    uint16_t psp = currentPsp();
    // DX counts paragraphs from the PSP on, so the PSP's own 0x10 are part of the request.
    uint16_t keep = std::max(regs.dx, KEEP_MINIMUM);
    uint16_t largest = 0;
    uint16_t error = resizeBlock(psp, keep, largest);
    // When the block cannot be resized the program goes on running and sees the error.
    if (error) return dosFail(regs, error);
    pokeWord(psp, PSP_MEMORY_TOP, uint16_t(psp + keep));
    for (ProcessRecord& record : dos().processes) {
        if (record.psp != psp) continue;
        uint32_t kept = uint32_t(psp + keep - record.dataSegment) * 16;
        record.heapEnd = std::min(record.heapEnd, kept);
        record.heapTop = std::min(record.heapTop, record.heapEnd);
    }
    throw ProcessExit{regs.al(), true};
}

void serveCurrentPsp(Regs& regs) {
    regs.bx = currentPsp();
    dosSucceed(regs);
}

void forgetProcessesIn(uint16_t segment, uint16_t paragraphs) {
    auto& processes = dos().processes;
    // Kept in 32 bits, so a block at 0xF000 with 0x1000 paragraphs ends at 0x10000 and not at 0.
    uint32_t end = uint32_t(segment) + paragraphs;
    // Removing records moves others, so pointers and references to records must not be held across
    // this call.
    std::erase_if(processes, [&](const ProcessRecord& record) { return record.psp >= segment && record.psp < end; });
}

void runCommandLine(Regs& regs) {
    // DS:SI points to a count byte with the text after it; a CR ends the text early.
    uint8_t length = peekByte(regs.ds, regs.si);
    std::string line;
    for (uint16_t i = 0; i < length; i++) {
        char c = char(peekByte(regs.ds, uint16_t(regs.si + 1 + i)));
        if (c == '\r') break;
        line += c;
    }
    std::vector<std::string> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = line.find_first_of(" \t", at);
        // For the last word `end` is npos: substr then takes the rest, and the next search from
        // npos ends the loop.
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    // A blank line runs nothing and leaves AX as it was.
    if (words.empty()) return;
    std::string name = words.front();
    words.erase(words.begin());
    regs.ax = uint16_t(runProgram(name, words).exitCode);
}

uint16_t programDataSegment() { return machine().activeDs; }
uint16_t programCodeSegment() { return machine().activeCs; }

FarPtr registerCodeHandler(uint16_t offset, std::string name, Handler run) {
    const ProcessRecord& record = runningRecord();
    // Data follows code directly, so the distance between the segments is the code size: 0x100
    // paragraphs allow offsets up to 0x0FFF.
    uint32_t codeBytes = uint32_t(record.dataSegment - record.codeSegment) * 16;
    if (offset >= codeBytes) {
        char where[48];
        std::snprintf(where, sizeof where, " at %04X:%04X", record.codeSegment, offset);
        emulatorFault("handler " + name + where + " lies beyond its program's code segment");
    }
    return registerHandler({offset, record.codeSegment}, std::move(name), std::move(run), record.dataSegment);
}

int32_t allocateFromHeap(uint16_t bytes) {
    ProcessRecord& record = runningRecord();
    // Rounded up to an even size in 32 bits: 5 becomes 6, and 65535 becomes 65536 instead of
    // wrapping to 0.
    uint32_t size = (uint32_t(bytes) + 1) & ~1u;
    if (record.heapTop + size > record.heapEnd || record.heapTop + size > 0x10000) return -1;
    // The wider signed type keeps -1 apart from the offset 0xFFFF. A request for 0 bytes returns
    // the current top without moving it.
    int32_t offset = int32_t(record.heapTop);
    record.heapTop += size;
    return offset;
}

uint16_t programParagraphsInUse() {
    const ProcessRecord& record = runningRecord();
    // Counts from the PSP to the heap's top, rounded up: PSP 0x2000, data 0x2110 and top 0x205
    // give 0x110 + 0x21 = 0x131 paragraphs.
    return uint16_t(record.dataSegment - record.psp + (record.heapTop + 15) / 16);
}

}  // namespace platform
