#include "os_calls.h"

#include "crash_points.h"

int64_t osCallReadAt(OsFile file, void *buffer, int64_t count, int64_t offset) {
  return osReadAt(file, buffer, count, offset);
}

int64_t osCallWriteAt(OsFile file, const void *buffer, int64_t count,
                      int64_t offset) {
  crashPoint();
  return osWriteAt(file, buffer, count, offset);
}

bool osCallTruncate(OsFile file, int64_t length) {
  crashPoint();
  return osTruncate(file, length);
}

bool osCallClose(OsFile file) { return osClose(file); }
