// The OS file calls as the buffer layer makes them. Each one passes through
// here on its way to the platform's layer (os_file_posix.cpp or
// os_file_win32.cpp), so that what tests and crash runs do beneath the
// buffer is written once for both platforms.
#ifndef VXKERNEL_OS_CALLS_H
#define VXKERNEL_OS_CALLS_H

#include "os_file.h"

int64_t osCallReadAt(OsFile file, void *buffer, int64_t count, int64_t offset);
int64_t osCallWriteAt(OsFile file, const void *buffer, int64_t count,
                      int64_t offset);
bool osCallTruncate(OsFile file, int64_t length);
bool osCallClose(OsFile file);

#endif
