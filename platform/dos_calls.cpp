/*
 * Turns each host-side call into a register set, raises interrupt 21h and reads the answer back
 * from the registers. Overloads that take host values borrow a stretch of the transfer area, copy
 * the path or data through it, and make the same call as the far-pointer versions. The stretches
 * form a stack whose height is the shared transferUsed count, so nested calls must give theirs
 * back in reverse order, which C++ scoping ensures. A set carry flag means that DOS refused the
 * call.
 */
#include "platform/dos.h"

#include <algorithm>
#include <cstring>

#include "platform/addresses.h"
#include "platform/dos_kernel.h"
#include "platform/fault.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
constexpr uint16_t ENVIRONMENT_MAX = 0x8000;

// A part of DOS's transfer area for one call, taken above the parts that
// calls in progress hold (a pop-up inside a DOS call takes its own), and
// handed back when the call is done.
struct TransferArea {
    uint16_t offset;
    uint16_t size;
    explicit TransferArea(uint32_t wanted) {
        DosState& state = dos();
        uint16_t free = uint16_t(DOS_TRANSFER_SIZE - state.transferUsed);
        // A request of up to 512 bytes must fit whole; a larger one may be cut to what is free.
        // Wanting 4000 with 1000 free yields 1000, while wanting 300 with 200 free is a fault.
        // Callers moving data therefore loop on the size they got.
        if (free == 0 || (wanted > 0 && free < std::min<uint32_t>(wanted, 512)))
            emulatorFault("DOS transfer area exhausted by nested calls");
        offset = state.transferUsed;
        size = uint16_t(std::min<uint32_t>(wanted, free));
        state.transferUsed = uint16_t(offset + size);
    }
    // Going back to this part's own start is right only while parts are released last in, first
    // out.
    ~TransferArea() { dos().transferUsed = offset; }
    // A copy would reset the count a second time when destroyed, perhaps under a part still in
    // use.
    TransferArea(const TransferArea&) = delete;
    TransferArea& operator=(const TransferArea&) = delete;
    FarPtr at() const { return {offset, DOS_TRANSFER_SEGMENT}; }
};

// A host path placed in the transfer area as a zero-terminated string.
struct PathArgument : TransferArea {
    // The path ends at its first zero byte, if it has one; the extra byte is for the terminator.
    explicit PathArgument(std::string_view path) : TransferArea(uint32_t(path.substr(0, path.find('\0')).size()) + 1) {
        std::string_view text = path.substr(0, path.find('\0'));
        copyToMemory(DOS_TRANSFER_SEGMENT, offset, text.data(), uint32_t(text.size()));
        pokeByte(DOS_TRANSFER_SEGMENT, uint16_t(offset + text.size()), 0);
    }
};

Regs call(uint8_t function) {
    Regs regs;
    regs.setAh(function);
    return regs;
}

// A far pointer argument, which DOS takes in DS:DX.
void setFarArgument(Regs& regs, FarPtr far) {
    regs.ds = far.segment;
    regs.dx = far.offset;
}

// Makes the call and returns the far pointer DOS answers in ES:BX.
FarPtr farResultOf(Regs& regs) {
    raiseInterrupt(0x21, regs);
    return {regs.bx, regs.es};
}

// AX is widened to int, so results up to 65535 stay positive and cannot be mistaken for the -1 of
// a failure.
int resultOf(Regs& regs) {
    raiseInterrupt(0x21, regs);
    return regs.carry() ? -1 : regs.ax;
}

int pathCall(uint8_t function, FarPtr path, uint8_t al, uint16_t cx) {
    Regs regs = call(function);
    regs.setAl(al);
    regs.cx = cx;
    setFarArgument(regs, path);
    return resultOf(regs);
}

int32_t transfer(uint8_t function, int handle, FarPtr buffer, uint16_t count) {
    Regs regs = call(function);
    regs.bx = uint16_t(handle);
    regs.cx = count;
    setFarArgument(regs, buffer);
    return resultOf(regs);
}

// The words of a command tail as a C start-up splits them: blanks between
// words, double quotes around blanks, a backslash before a quote escaping it.
std::vector<std::string> splitCommandTail(std::string_view tail) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) i++;
        // Trailing blanks end the split here without adding an empty word.
        if (i >= tail.size()) break;
        std::string word;
        // An unclosed quote lets the word run to the end of the tail, blanks included.
        bool quoted = false;
        while (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) {
            // A run of backslashes is counted first, since its meaning depends on whether a quote
            // follows. In a\\"b c" the two become one backslash and the quote opens a quoted part,
            // giving the single word a\b c; an odd count makes the quote literal.
            size_t slashes = 0;
            while (i < tail.size() && tail[i] == '\\') slashes++, i++;
            if (i < tail.size() && tail[i] == '"') {
                word.append(slashes / 2, '\\');
                if (slashes % 2) {
                    word += '"';
                } else {
                    quoted = !quoted;
                }
                i++;
            } else {
                word.append(slashes, '\\');
                // The blank test is repeated because skipping backslashes may have moved on to the
                // blank that ends the word.
                if (i < tail.size() && (quoted || (tail[i] != ' ' && tail[i] != '\t'))) word += tail[i++];
            }
        }
        // Pushed even when empty, so a pair of quotes with nothing between them counts as an
        // argument.
        words.push_back(word);
    }
    return words;
}
}  // namespace

void dosWriteConsole(std::string_view text) {
    while (!text.empty()) {
        // DOS takes a 16-bit count, so longer text goes out in several calls.
        uint16_t chunk = uint16_t(std::min<size_t>(text.size(), 0xFFFF));
        int32_t written = dosWrite(1, text.data(), chunk);
        // Stopping on zero as well as on failure keeps the loop from running forever when nothing
        // more is accepted.
        if (written <= 0) return;
        text.remove_prefix(size_t(written));
    }
}

int dosOpen(std::string_view path, uint8_t mode) {
    // A named object, so the path stays in the transfer area until the call has returned.
    PathArgument argument(path);
    return dosOpen(argument.at(), mode);
}
int dosOpen(FarPtr path, uint8_t mode) { return pathCall(0x3D, path, mode, 0); }

int dosCreate(std::string_view path, uint16_t attribute) {
    PathArgument argument(path);
    return dosCreate(argument.at(), attribute);
}
int dosCreate(FarPtr path, uint16_t attribute) { return pathCall(0x3C, path, 0, attribute); }

int dosClose(int handle) {
    Regs regs = call(0x3E);
    regs.bx = uint16_t(handle);
    return resultOf(regs) < 0 ? -1 : 0;
}

int32_t dosRead(int handle, FarPtr buffer, uint16_t count) { return transfer(0x3F, handle, buffer, count); }

// Reads in rounds as large as the transfer area allows. A failure in a later round gives -1, even
// though earlier bytes are already in the buffer; a count of 0 returns 0 without calling DOS.
int32_t dosRead(int handle, void* buffer, uint16_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < count) {
        TransferArea area(uint32_t(count - total));
        int32_t got = transfer(0x3F, handle, area.at(), area.size);
        if (got < 0) return -1;
        copyFromMemory(out + total, DOS_TRANSFER_SEGMENT, area.offset, uint32_t(got));
        total += got;
        // A short read means end of file or the end of a typed line, so asking again could wait
        // for more input.
        if (got < area.size) break;
    }
    return total;
}

int32_t dosWrite(int handle, FarPtr buffer, uint16_t count) { return transfer(0x40, handle, buffer, count); }

int32_t dosWrite(int handle, const void* buffer, uint16_t count) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t total = 0;
    // The body runs at least once because a write of zero bytes has a meaning in DOS: it cuts or
    // extends the file to the current position.
    do {
        TransferArea area(uint32_t(count - total));
        copyToMemory(DOS_TRANSFER_SEGMENT, area.offset, in + total, area.size);
        int32_t put = transfer(0x40, handle, area.at(), area.size);
        if (put < 0) return -1;
        total += put;
        // Fewer bytes than asked, as on a full disk, ends the write; the caller sees the smaller
        // total.
        if (put < area.size) break;
    } while (total < count);
    return total;
}

int dosDelete(std::string_view path) {
    PathArgument argument(path);
    return dosDelete(argument.at());
}
int dosDelete(FarPtr path) { return pathCall(0x41, path, 0, 0) < 0 ? -1 : 0; }

// The offset travels in CX:DX and the new position comes back in DX:AX, so the 16-bit result
// helper does not serve. An offset of -2 is sent as FFFF:FFFE.
int32_t dosSeek(int handle, int32_t offset, SeekOrigin origin) {
    Regs regs = call(0x42);
    regs.setAl(uint8_t(origin));
    regs.bx = uint16_t(handle);
    regs.cx = uint16_t(uint32_t(offset) >> 16);
    regs.dx = uint16_t(offset);
    raiseInterrupt(0x21, regs);
    if (regs.carry()) return -1;
    return int32_t(uint32_t(regs.dx) << 16 | regs.ax);
}

FarPtr dosGetDta() {
    Regs regs = call(0x2F);
    return farResultOf(regs);
}

void dosSetDta(FarPtr dta) {
    Regs regs = call(0x1A);
    setFarArgument(regs, dta);
    raiseInterrupt(0x21, regs);
}

FarPtr dosGetVector(uint8_t number) {
    Regs regs = call(0x35);
    regs.setAl(number);
    return farResultOf(regs);
}

void dosSetVector(uint8_t number, FarPtr target) {
    Regs regs = call(0x25);
    regs.setAl(number);
    setFarArgument(regs, target);
    raiseInterrupt(0x21, regs);
}

FarPtr dosInDosAddress() {
    Regs regs = call(0x34);
    return farResultOf(regs);
}

void dosExit(uint8_t code) {
    Regs regs = call(0x4C);
    regs.setAl(code);
    raiseInterrupt(0x21, regs);
    emulatorFault("end process came back");
}

int dosKeepResident(uint16_t paragraphs, uint8_t code) {
    Regs regs = call(0x31);
    regs.setAl(code);
    regs.dx = paragraphs;
    raiseInterrupt(0x21, regs);
    // Reached only when the call failed, so AX is the error code.
    return regs.ax;
}

int dosAllocate(uint16_t paragraphs) {
    Regs regs = call(0x48);
    regs.bx = paragraphs;
    return resultOf(regs);
}

int dosFreeBlock(uint16_t segment) {
    Regs regs = call(0x49);
    regs.es = segment;
    raiseInterrupt(0x21, regs);
    return regs.carry() ? regs.ax : 0;
}

uint16_t dosCurrentPsp() {
    Regs regs = call(0x62);
    raiseInterrupt(0x21, regs);
    return regs.bx;
}

std::vector<std::string> dosArguments() {
    uint16_t psp = dosCurrentPsp();
    std::string path;
    uint16_t environment = peekWord(psp, PSP_ENVIRONMENT);
    if (environment) {
        // Steps over the zero-terminated variables to the empty string that ends them; a word
        // count and the program path follow. With A=1 as the only variable, the offset goes from 0
        // to 4, the count is at 5 and the path at 7.
        uint16_t at = 0;
        while (at < ENVIRONMENT_MAX && peekByte(environment, at) != 0)
            at = uint16_t(at + peekString(environment, at, ENVIRONMENT_MAX).size() + 1);
        at++;
        if (at + 2 < ENVIRONMENT_MAX && peekWord(environment, at) >= 1)
            path = peekString(environment, uint16_t(at + 2));
    }
    // The tail is a length byte and at most 127 characters, so a larger length is cut to stay
    // within it.
    uint8_t length = std::min<uint8_t>(peekByte(psp, PSP_COMMAND_TAIL), 127);
    std::string tail(length, '\0');
    copyFromMemory(tail.data(), psp, PSP_COMMAND_TAIL + 1, length);
    tail = tail.substr(0, tail.find('\r'));

    // The path takes the first place even when empty, so the words start at index 1.
    std::vector<std::string> arguments{path};
    for (std::string& word : splitCommandTail(tail)) arguments.push_back(std::move(word));
    return arguments;
}

}  // namespace platform
