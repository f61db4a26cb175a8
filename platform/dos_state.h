// The DOS kernel's host-side state: the file table over host files, the
// drive mapping, the registered programs and the processes.
#pragma once

struct DosState {};
