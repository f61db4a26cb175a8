// The program's way to DOS: each call loads the registers and raises
// INT 21h through the vector table, so a hook on INT 21h sees it. Paths and
// buffers given as host values pass through DOS's transfer area in emulated
// memory; those given as far pointers are used where they stand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registers.h"

namespace platform {

// Console output to standard output (handle 1), as it stands: the program
// writes "\r\n" for a line end.
void dosWriteConsole(std::string_view text);

// Files. Results as DOS gives them: a handle or byte count, -1 on failure.
int dosOpen(std::string_view path, uint8_t mode);  // 3Dh, mode 0 read, 1 write, 2 read/write
int dosOpen(FarPtr path, uint8_t mode);
int dosCreate(std::string_view path, uint16_t attribute = 0);  // 3Ch, an existing file is emptied
int dosCreate(FarPtr path, uint16_t attribute = 0);
int dosClose(int handle);                                    // 3Eh: 0, or -1
int32_t dosRead(int handle, FarPtr buffer, uint16_t count);  // 3Fh
int32_t dosRead(int handle, void* buffer, uint16_t count);
int32_t dosWrite(int handle, FarPtr buffer, uint16_t count);  // 40h
int32_t dosWrite(int handle, const void* buffer, uint16_t count);
int dosDelete(std::string_view path);  // 41h: 0, or -1
int dosDelete(FarPtr path);
// Where a seek counts from: AL of function 42h.
enum class SeekOrigin : uint8_t { Start = 0, Current = 1, End = 2 };
int32_t dosSeek(int handle, int32_t offset, SeekOrigin origin);  // 42h: new position, or -1

// The disk transfer area, vectors, InDOS.
FarPtr dosGetDta();                                // 2Fh
void dosSetDta(FarPtr dta);                        // 1Ah
FarPtr dosGetVector(uint8_t number);               // 35h
void dosSetVector(uint8_t number, FarPtr target);  // 25h
FarPtr dosInDosAddress();                          // 34h

// Processes and memory.
[[noreturn]] void dosExit(uint8_t code);  // 4Ch
// 31h: does not come back when it succeeds; otherwise the error code.
int dosKeepResident(uint16_t paragraphs, uint8_t code = 0);
int dosAllocate(uint16_t paragraphs);  // 48h: segment, or -1
int dosFreeBlock(uint16_t segment);    // 49h: 0, or the error code
uint16_t dosCurrentPsp();              // 62h

// The arguments as a C start-up gives them: the program's path (from the
// environment block), then the words of the command tail.
std::vector<std::string> dosArguments();

}  // namespace platform
