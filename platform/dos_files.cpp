#include <cerrno>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/addresses.h"
#include "platform/dos.h"
#include "platform/dos_kernel.h"
#include "platform/machine.h"
#include "platform/memory.h"

namespace platform {

namespace {
constexpr uint8_t CRITICAL_DISK_DATA = 0x06;  // AH bits 1-2: the data area
constexpr uint8_t CRITICAL_ALLOWED = 0x38;    // AH bits 3-5: fail, retry, ignore allowed
constexpr uint8_t CRITICAL_WRITE = 0x01;
constexpr uint16_t CRITICAL_NOT_READY = 0x0002;
constexpr uint8_t CRITICAL_RETRY = 1;
constexpr uint32_t PATH_MAX_DOS = 260;

FarPtr handleTable(uint16_t psp) { return peekFar(psp, PSP_HANDLE_POINTER); }
uint16_t handleCount(uint16_t psp) { return peekWord(psp, PSP_HANDLE_COUNT); }
uint8_t handleEntry(uint16_t psp, uint16_t handle) {
    FarPtr table = handleTable(psp);
    return peekByte(table.segment, uint16_t(table.offset + handle));
}
void setHandleEntry(uint16_t psp, uint16_t handle, uint8_t index) {
    FarPtr table = handleTable(psp);
    pokeByte(table.segment, uint16_t(table.offset + handle), index);
}

// The system file table index behind a handle of the current process, or -1.
int fileOf(uint16_t handle) {
    uint16_t psp = currentPsp();
    if (handle >= handleCount(psp)) return -1;
    uint8_t index = handleEntry(psp, handle);
    const auto& files = dos().files;
    if (index == HANDLE_UNUSED || index >= files.size() || files[index].references == 0) return -1;
    return index;
}

int freeHandle() {
    uint16_t psp = currentPsp();
    for (uint16_t handle = 0; handle < handleCount(psp); handle++)
        if (handleEntry(psp, handle) == HANDLE_UNUSED) return handle;
    return -1;
}

// A table entry for `file`, or -1 when the table is full.
int addSystemFile(SystemFile file) {
    auto& files = dos().files;
    for (size_t index = 0; index < files.size(); index++) {
        if (files[index].references == 0) {
            files[index] = std::move(file);
            return int(index);
        }
    }
    if (files.size() >= HANDLE_UNUSED) return -1;
    files.push_back(std::move(file));
    return int(files.size() - 1);
}

// False when the last close could not store what was written.
bool release(uint8_t index) {
    SystemFile& file = dos().files[index];
    if (--file.references > 0) return true;
    bool stored = closeHostFile(file.fd, file.copy);
    file = SystemFile{};
    return stored;
}

uint16_t errorOfErrno(int error) {
    switch (error) {
        case ENOENT: return DOS_FILE_NOT_FOUND;
        case ENOTDIR: return DOS_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return DOS_TOO_MANY_OPEN_FILES;
        default: return DOS_ACCESS_DENIED;
    }
}

// What an existing name holds, as the host says (following links); no
// answer when the host cannot say.
std::optional<mode_t> hostFileType(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & S_IFMT;
}

// Leaves `fd` as an ordinary blocking descriptor when it is a regular file;
// otherwise (a FIFO, a device, a socket) closes it: -1 with errno ENXIO.
int keepRegularFile(int fd) {
    struct stat status {};
    if (fd < 0) return fd;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    }
    ::close(fd);
    errno = ENXIO;
    return -1;
}

// The critical-error interrupt for a drive that is not ready; the handler's
// answer in AL.
uint8_t criticalError(char drive, bool write) {
    Regs regs;
    regs.setAh(uint8_t(CRITICAL_ALLOWED | CRITICAL_DISK_DATA | (write ? CRITICAL_WRITE : 0)));
    regs.setAl(uint8_t(drive - 'A'));
    regs.di = CRITICAL_NOT_READY;
    regs.bp = DOS_DATA_SEGMENT;
    regs.si = DOS_BLOCK_DEVICE;
    pokeByte(DOS_DATA_SEGMENT, DOS_CRITICAL_ERROR_FLAG, 1);
    struct FlagScope {
        ~FlagScope() { pokeByte(DOS_DATA_SEGMENT, DOS_CRITICAL_ERROR_FLAG, 0); }
    } flag;
    raiseInterrupt(0x24, regs);
    return regs.al();
}

// The disk transfer behind a file read or write, through INT 13h so that a
// disk hook sees it; a drive that is not ready goes to INT 24h, retried while
// the handler asks for it. False when the handler gave up.
bool diskTransfer(char drive, bool write, FarPtr buffer, uint16_t count) {
    for (;;) {
        Regs regs;
        regs.setAh(write ? 0x03 : 0x02);
        regs.setAl(uint8_t(count == 0 ? 1 : (count + 511) / 512));
        regs.cx = 0x0001;
        regs.setDh(0);
        regs.setDl(uint8_t(drive - 'A'));
        regs.es = buffer.segment;
        regs.bx = buffer.offset;
        raiseInterrupt(0x13, regs);
        if (!regs.carry()) return true;
        if (criticalError(drive, write) != CRITICAL_RETRY) return false;
    }
}

// Why a read or write of the disk file behind `index` cannot go ahead (0
// when it can): a handle opened for the other direction only, or a drive
// whose critical-error handler gave up.
uint16_t diskFileError(int index, bool write, FarPtr buffer, uint16_t count) {
    const SystemFile& file = dos().files[index];
    if (file.access == (write ? 0 : 1)) return DOS_ACCESS_DENIED;
    if (!diskTransfer(file.drive, write, buffer, count)) return DOS_DRIVE_NOT_READY;
    return 0;
}

void openFile(Regs& regs, bool create) {
    ResolvedPath path = resolvePath(peekString(regs.ds, regs.dx, PATH_MAX_DOS));
    if (path.error) return dosFail(regs, path.error);
    uint8_t access = create ? 2 : uint8_t(regs.al() & 0x07);
    if (access > 2) return dosFail(regs, DOS_INVALID_ACCESS);
    if (create && (regs.cx & 0x18)) return dosFail(regs, DOS_ACCESS_DENIED);  // volume label, folder
    if (!create && !path.exists) return dosFail(regs, DOS_FILE_NOT_FOUND);
    // Only regular files are opened: a FIFO or a device could block the PC
    // for good, and is refused as a missing file is.
    uint16_t notRegular = create ? DOS_ACCESS_DENIED : DOS_FILE_NOT_FOUND;
    std::optional<mode_t> type = path.exists ? hostFileType(path.hostPath) : std::nullopt;
    if (type == S_IFDIR) return dosFail(regs, DOS_ACCESS_DENIED);
    if (type && type != S_IFREG) return dosFail(regs, notRegular);
    int handle = freeHandle();
    if (handle < 0) return dosFail(regs, DOS_TOO_MANY_OPEN_FILES);
    if (!create && access == 0 && dos().readSubstitute) {
        if (std::optional<std::string> other = dos().readSubstitute(path.hostPath)) path.hostPath = std::move(*other);
    }

    static constexpr int ACCESS_FLAGS[] = {O_RDONLY, O_WRONLY, O_RDWR};
    // A create does not follow a link standing under the name: it would empty
    // and rewrite the file the link points at. It is refused instead.
    int flags = ACCESS_FLAGS[access] | O_CLOEXEC | (create ? O_CREAT | O_TRUNC | O_NOFOLLOW : 0);
    mode_t mode = (regs.cx & 0x01) ? 0444 : 0666;
    PrivateCopy copy;
    // Non-blocking until it is known to be a regular file: the name may have
    // changed since it was looked at.
    int fd =
        keepRegularFile(!create && access != 0 ? openHostFileForWriting(path.hostPath, flags, copy)
                                               : ::open(path.hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY, mode));
    if (fd < 0 && errno == ENXIO) return dosFail(regs, notRegular);
    if (fd < 0 && create && errno == ENOENT) return dosFail(regs, DOS_PATH_NOT_FOUND);  // only a folder can be missing
    if (fd < 0) return dosFail(regs, errorOfErrno(errno));

    SystemFile file;
    file.references = 1;
    file.fd = fd;
    file.access = access;
    file.inheritable = create || !(regs.al() & 0x80);
    file.drive = path.drive;
    file.hostPath = path.hostPath;
    file.copy = copy;
    int index = addSystemFile(std::move(file));
    if (index < 0) {
        copy.failed = true;
        closeHostFile(fd, copy);
        return dosFail(regs, DOS_TOO_MANY_OPEN_FILES);
    }
    setHandleEntry(currentPsp(), uint16_t(handle), uint8_t(index));
    regs.ax = uint16_t(handle);
    dosSucceed(regs);
}
}  // namespace

DosState::~DosState() {
    for (SystemFile& file : files) {
        file.copy.failed = true;  // never closed: what was written is not stored
        if (file.fd >= 0) closeHostFile(file.fd, file.copy);
    }
}

void installFileTable() {
    auto& files = dos().files;
    files.assign(3, SystemFile{});
    // DOS holds a reference of its own, so closing every handle never frees a device.
    files[SFT_CONSOLE].device = Device::Console;
    files[SFT_AUX].device = Device::Aux;
    files[SFT_PRINTER].device = Device::Printer;
    for (SystemFile& file : files) {
        file.references = 1;
        file.access = 2;
    }
}

void initHandleTable(uint16_t psp, uint16_t parentPsp) {
    pokeWord(psp, PSP_HANDLE_COUNT, PSP_DEFAULT_HANDLES);
    pokeFar(psp, PSP_HANDLE_POINTER, {PSP_HANDLES, psp});
    auto& files = dos().files;
    for (uint16_t handle = 0; handle < PSP_DEFAULT_HANDLES; handle++) {
        uint8_t index = HANDLE_UNUSED;
        if (parentPsp == 0) {
            static constexpr uint8_t STANDARD[] = {SFT_CONSOLE, SFT_CONSOLE, SFT_CONSOLE, SFT_AUX, SFT_PRINTER};
            if (handle < sizeof STANDARD) index = STANDARD[handle];
        } else if (handle < handleCount(parentPsp)) {
            index = handleEntry(parentPsp, handle);
            if (index != HANDLE_UNUSED && (index >= files.size() || !files[index].inheritable)) index = HANDLE_UNUSED;
        }
        if (index != HANDLE_UNUSED) files[index].references++;
        setHandleEntry(psp, handle, index);
    }
}

void closeProcessFiles(uint16_t psp) {
    for (uint16_t handle = 0; handle < handleCount(psp); handle++) {
        uint8_t index = handleEntry(psp, handle);
        if (index == HANDLE_UNUSED) continue;
        setHandleEntry(psp, handle, HANDLE_UNUSED);
        if (index < dos().files.size() && dos().files[index].references > 0) release(index);
    }
}

void serveCreate(Regs& regs) { openFile(regs, true); }
void serveOpen(Regs& regs) { openFile(regs, false); }

void serveClose(Regs& regs) {
    int index = fileOf(regs.bx);
    if (index < 0) return dosFail(regs, DOS_INVALID_HANDLE);
    setHandleEntry(currentPsp(), regs.bx, HANDLE_UNUSED);
    if (!release(uint8_t(index))) return dosFail(regs, DOS_ACCESS_DENIED);
    dosSucceed(regs);
}

void serveRead(Regs& regs) {
    int index = fileOf(regs.bx);
    if (index < 0) return dosFail(regs, DOS_INVALID_HANDLE);
    FarPtr buffer{regs.dx, regs.ds};
    uint16_t count = regs.cx;
    switch (dos().files[index].device) {
        case Device::Console: regs.ax = consoleRead(buffer, count); return dosSucceed(regs);
        case Device::Aux:
        case Device::Printer: regs.ax = 0; return dosSucceed(regs);
        case Device::None: break;
    }
    if (uint16_t error = diskFileError(index, false, buffer, count)) return dosFail(regs, error);
    SystemFile& file = dos().files[index];  // the disk call's handlers may have grown the table
    ssize_t got = count ? ::pread(file.fd, memoryAt(buffer.segment, buffer.offset, count), count, file.position) : 0;
    if (got < 0) return dosFail(regs, errorOfErrno(errno));
    file.position += uint32_t(got);
    regs.ax = uint16_t(got);
    dosSucceed(regs);
}

void serveWrite(Regs& regs) {
    int index = fileOf(regs.bx);
    if (index < 0) return dosFail(regs, DOS_INVALID_HANDLE);
    FarPtr buffer{regs.dx, regs.ds};
    uint16_t count = regs.cx;
    switch (dos().files[index].device) {
        case Device::Console: {
            std::string text(count, '\0');
            copyFromMemory(text.data(), buffer.segment, buffer.offset, count);
            consoleWrite(text);
            regs.ax = count;
            return dosSucceed(regs);
        }
        case Device::Aux:
        case Device::Printer: regs.ax = count; return dosSucceed(regs);
        case Device::None: break;
    }
    if (uint16_t error = diskFileError(index, true, buffer, count)) return dosFail(regs, error);
    SystemFile& file = dos().files[index];
    if (count == 0) {  // a write of nothing sets the file's length to the position
        if (!truncateHostFile(file.fd, file.copy, off_t(file.position))) return dosFail(regs, errorOfErrno(errno));
        regs.ax = 0;
        return dosSucceed(regs);
    }
    long put = writeHostFile(file.fd, file.copy, memoryAt(buffer.segment, buffer.offset, count), count, file.position);
    if (put < 0 && errno == ENOSPC) put = 0;  // a full disk takes fewer bytes than asked
    if (put < 0) return dosFail(regs, errorOfErrno(errno));
    file.position += uint32_t(put);
    regs.ax = uint16_t(put);
    dosSucceed(regs);
}

void serveDelete(Regs& regs) {
    ResolvedPath path = resolvePath(peekString(regs.ds, regs.dx, PATH_MAX_DOS));
    if (path.error) return dosFail(regs, path.error);
    if (!path.exists) return dosFail(regs, DOS_FILE_NOT_FOUND);
    struct stat status {};
    if (::lstat(path.hostPath.c_str(), &status) != 0) return dosFail(regs, errorOfErrno(errno));
    // A folder, or a file with the read-only attribute, is not deleted.
    if (S_ISDIR(status.st_mode) || (!S_ISLNK(status.st_mode) && !(status.st_mode & S_IWUSR)))
        return dosFail(regs, DOS_ACCESS_DENIED);
    if (::unlink(path.hostPath.c_str()) != 0) return dosFail(regs, errorOfErrno(errno));
    dosSucceed(regs);
}

void serveSeek(Regs& regs) {
    int index = fileOf(regs.bx);
    if (index < 0) return dosFail(regs, DOS_INVALID_HANDLE);
    if (regs.al() > uint8_t(SeekOrigin::End)) return dosFail(regs, DOS_INVALID_FUNCTION);
    SystemFile& file = dos().files[index];
    int64_t position = 0;
    if (file.device == Device::None) {
        int64_t offset = int32_t(uint32_t(regs.cx) << 16 | regs.dx);
        int64_t base = 0;
        if (regs.al() == uint8_t(SeekOrigin::Current)) base = file.position;
        if (regs.al() == uint8_t(SeekOrigin::End)) {
            struct stat status {};
            if (::fstat(file.fd, &status) != 0) return dosFail(regs, errorOfErrno(errno));
            base = status.st_size;
        }
        position = base + offset;
        if (position < 0 || position > int64_t(UINT32_MAX)) return dosFail(regs, DOS_NEGATIVE_SEEK);
        file.position = uint32_t(position);
    }
    regs.dx = uint16_t(uint32_t(position) >> 16);
    regs.ax = uint16_t(position);
    dosSucceed(regs);
}

}  // namespace platform
