// The disk BIOS's view of the drives, for DOS: a drive that is not ready
// fails every transfer through INT 13h.
#pragma once

namespace platform {

// `letter` A to Z, either case; any other letter is never ready.
bool driveReady(char letter);

}  // namespace platform
