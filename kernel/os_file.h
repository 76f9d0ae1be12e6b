// The operating system's file calls under the kernel's buffered handles:
// positioned reads and writes, so the buffer layer owns the position.
#ifndef VXKERNEL_OS_FILE_H
#define VXKERNEL_OS_FILE_H

#include <cstdint>

using OsFile = intptr_t;

// flags and permission as kernelOpen takes them; false when refused.
bool osOpen(const char *fileName, int32_t flags, int32_t permission,
            OsFile *file);
// false when the system reports an error; the file is closed either way.
bool osClose(OsFile file);
// Bytes moved; fewer only at the end of the file (reads); -1 on error.
int64_t osReadAt(OsFile file, void *buffer, int64_t count, int64_t offset);
int64_t osWriteAt(OsFile file, const void *buffer, int64_t count,
                  int64_t offset);
bool osTruncate(OsFile file, int64_t length);
int64_t osSize(OsFile file);

#endif
