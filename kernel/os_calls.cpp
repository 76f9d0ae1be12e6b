#include "os_calls.h"

#include "crash_points.h"
#include "faults.h"

int64_t osCallReadAt(OsFile file, void *buffer, int64_t count, int64_t offset) {
  if (takeOsFault(VX_OS_FAULT_READ) == VX_OS_FAULT_READ) return -1;
  return osReadAt(file, buffer, count, offset);
}

int64_t osCallWriteAt(OsFile file, const void *buffer, int64_t count,
                      int64_t offset) {
  crashPoint();
  switch (takeOsFault(VX_OS_FAULT_WRITE_PART)) {
    case VX_OS_FAULT_WRITE_PART:  // a disk that fills up during the write
      osWriteAt(file, buffer, count / 2, offset);
      return -1;
    case VX_OS_FAULT_WRITE_FULL:
      return -1;
    default:
      return osWriteAt(file, buffer, count, offset);
  }
}

bool osCallTruncate(OsFile file, int64_t length) {
  crashPoint();
  if (takeOsFault(VX_OS_FAULT_TRUNCATE) == VX_OS_FAULT_TRUNCATE) return false;
  return osTruncate(file, length);
}

// The file is closed even when the close reports an error, as on both
// systems.
bool osCallClose(OsFile file) {
  bool closed = osClose(file);
  return takeOsFault(VX_OS_FAULT_CLOSE) == VX_OS_FAULT_CLOSE ? false : closed;
}
