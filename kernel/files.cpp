// Kernel file handles: a thread-safe handle table over buffered files.
//
// Each handle keeps one window of the file in memory. Reads are served from
// it and refill it on a miss; small writes land in it and are written back
// on a miss, a cut, or close. The reader's pattern (one block read, then a
// seek back, per row) therefore costs no system call per row. Bytes whose
// write-back failed stay in the window, dirty, until a later write-back
// gets them out or a cut below them drops them (vxkernel.h tells the rules).
// The contrary kernel (choices.h) writes straight through, empties a file
// opened with 0x102 and hands out scattered handles.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "choices.h"
#include "faults.h"
#include "os_calls.h"

namespace {

constexpr int64_t kWindowBytes = 64 * 1024;
constexpr int32_t kMaxHandles = 4096;

struct KernelFile {
  int32_t handle = 0;
  OsFile os = 0;
  int64_t position = 0;
  int64_t size = 0;          // logical length, buffered writes included
  int64_t windowStart = 0;   // file offset of window[0]
  int64_t windowLength = 0;  // bytes of window that mirror the file
  int64_t dirtyBegin = 0;    // window range still to be written back
  int64_t dirtyEnd = 0;
  bool writable = false;
  uint8_t window[kWindowBytes];
};

std::mutex tableLock;
std::vector<KernelFile *> table;  // open files, by slot; null slots are free
int32_t openCount = 0;
uint32_t handlesGiven = 0;

// The stand-in's handle of slot s is s + 1. The contrary kernel's n-th
// handle is 2^30 plus n times an odd number modulo 2^30: a permutation, so
// no handle comes twice in 2^30 opens, and consecutive ones lie far apart.
int32_t newHandle(size_t slot) {
  if (!kScattersHandles) return static_cast<int32_t>(slot) + 1;
  uint32_t n = handlesGiven++;
  return static_cast<int32_t>(0x40000000u | ((n * 0x9e3779b1u) & 0x3fffffffu));
}

// The slot of an open handle, or table.size(). Called with tableLock held.
size_t slotOf(int32_t handle) {
  if (!kScattersHandles) {
    size_t slot = static_cast<size_t>(handle) - 1;
    return handle >= 1 && slot < table.size() && table[slot] ? slot
                                                             : table.size();
  }
  auto found = std::find_if(table.begin(), table.end(), [&](KernelFile *f) {
    return f && f->handle == handle;
  });
  return static_cast<size_t>(found - table.begin());
}

KernelFile *lookup(int32_t handle) {
  std::lock_guard<std::mutex> guard(tableLock);
  size_t slot = slotOf(handle);
  return slot < table.size() ? table[slot] : nullptr;
}

// Writes the window's dirty bytes below file offset `limit` back. When the
// system fails, they stay dirty for the next write-back to try again.
bool writeBackBelow(KernelFile *f, int64_t limit) {
  int64_t end = std::min(f->dirtyEnd, limit - f->windowStart);
  if (end <= f->dirtyBegin) return true;
  int64_t count = end - f->dirtyBegin;
  if (osCallWriteAt(f->os, f->window + f->dirtyBegin, count,
                    f->windowStart + f->dirtyBegin) != count)
    return false;
  f->dirtyBegin = end;
  if (f->dirtyBegin >= f->dirtyEnd) f->dirtyBegin = f->dirtyEnd = 0;
  return true;
}

bool writeBack(KernelFile *f) { return writeBackBelow(f, INT64_MAX); }

void dropWindow(KernelFile *f) {
  f->windowStart = f->position;
  f->windowLength = 0;
}

bool inWindow(const KernelFile *f, int64_t position) {
  return position >= f->windowStart &&
         position < f->windowStart + f->windowLength;
}

int64_t readBytes(KernelFile *f, uint8_t *out, int64_t count) {
  int64_t total = 0;
  while (total < count && f->position < f->size) {
    if (inWindow(f, f->position)) {
      int64_t offset = f->position - f->windowStart;
      int64_t n = std::min(count - total, f->windowLength - offset);
      std::memcpy(out + total, f->window + offset, n);
      f->position += n;
      total += n;
      continue;
    }
    if (!writeBack(f)) return -1;
    int64_t wanted = count - total;
    if (wanted >= kWindowBytes) {  // large reads bypass the window
      int64_t n = osCallReadAt(f->os, out + total, wanted, f->position);
      if (n < 0) return -1;
      if (n == 0) break;
      f->position += n;
      total += n;
      continue;
    }
    dropWindow(f);  // a failed read leaves nothing of it in the window
    int64_t n = osCallReadAt(f->os, f->window, kWindowBytes, f->position);
    if (n < 0) return -1;
    f->windowLength = n;
    if (n == 0) break;
  }
  return total;
}

int64_t writeBytes(KernelFile *f, const uint8_t *data, int64_t count) {
  bool fits = f->position >= f->windowStart &&
              f->position <= f->windowStart + f->windowLength &&
              f->position + count <= f->windowStart + kWindowBytes;
  if (!fits || !kBuffersWrites) {
    if (!writeBack(f)) return -1;
    // Large writes bypass the window, and every write does where nothing
    // is buffered.
    if (count >= kWindowBytes || !kBuffersWrites) {
      dropWindow(f);
      if (osCallWriteAt(f->os, data, count, f->position) != count) {
        // Part of it may have reached the file, past its old end too.
        f->size = std::max(f->size, osSize(f->os));
        return -1;
      }
      f->position += count;
      f->size = std::max(f->size, f->position);
      dropWindow(f);
      return count;
    }
    dropWindow(f);
  }
  int64_t offset = f->position - f->windowStart;
  std::memcpy(f->window + offset, data, count);
  if (f->dirtyEnd == f->dirtyBegin) {
    f->dirtyBegin = offset;
    f->dirtyEnd = offset + count;
  } else {
    f->dirtyBegin = std::min(f->dirtyBegin, offset);
    f->dirtyEnd = std::max(f->dirtyEnd, offset + count);
  }
  f->windowLength = std::max(f->windowLength, offset + count);
  f->position += count;
  f->size = std::max(f->size, f->position);
  return count;
}

// Bytes below the cut are written back first; those at or beyond it are
// dropped unwritten once the file is cut. A failure of either step changes
// nothing.
int32_t cutAtPosition(KernelFile *f) {
  if (!writeBackBelow(f, f->position)) return -1;
  if (!osCallTruncate(f->os, f->position)) return -1;
  f->size = f->position;
  if (f->windowStart + f->windowLength > f->size)
    f->windowLength = std::max<int64_t>(0, f->size - f->windowStart);
  f->dirtyEnd = std::min(f->dirtyEnd, f->windowLength);
  if (f->dirtyEnd <= f->dirtyBegin) f->dirtyBegin = f->dirtyEnd = 0;
  return 0;
}

}  // namespace

extern "C" {

VX_API int32_t VX_CALL kernelOpen(const char *fileName, int32_t flags,
                                  int32_t permission) {
  if (!fileName) return -1;
  OsFile os;
  if (!osOpen(fileName, flags, permission, &os)) return -1;
  if (!kCreateKeepsBytes && flags == KERNEL_OPEN_CREATE && !osTruncate(os, 0)) {
    osClose(os);
    return -1;
  }
  int64_t size = osSize(os);
  auto *f =
      size < 0 || size > INT32_MAX ? nullptr : new (std::nothrow) KernelFile;
  if (!f) {
    osClose(os);
    return -1;
  }
  f->os = os;
  f->size = size;
  f->writable = flags != KERNEL_OPEN_READ;
  std::lock_guard<std::mutex> guard(tableLock);
  auto slot = std::find(table.begin(), table.end(), nullptr);
  if (slot == table.end()) {
    if (table.size() >= kMaxHandles) {
      osClose(os);
      delete f;
      return -1;
    }
    slot = table.insert(table.end(), nullptr);
  }
  *slot = f;
  ++openCount;
  f->handle = newHandle(static_cast<size_t>(slot - table.begin()));
  return f->handle;
}

VX_API int32_t VX_CALL kernelClose(int32_t handle) {
  KernelFile *f;
  {
    std::lock_guard<std::mutex> guard(tableLock);
    size_t slot = slotOf(handle);
    if (slot == table.size()) return kCloseFailedAnswer;
    f = table[slot];
    table[slot] = nullptr;
    --openCount;
  }
  bool written = writeBack(f);
  bool closed = osCallClose(f->os);
  delete f;
  return written && closed ? kClosedAnswer : kCloseFailedAnswer;
}

VX_API int32_t VX_CALL kernelRead(int32_t handle, void *buffer, int32_t count) {
  KernelFile *f = lookup(handle);
  if (!f || count < 0 || (count > 0 && !buffer)) return -1;
  VxFaultKind fault = takeFault(VX_FAULT_READ_FAIL);
  if (fault == VX_FAULT_READ_FAIL) return -1;
  int64_t n = readBytes(f, static_cast<uint8_t *>(buffer), count);
  if (n > 0 && fault == VX_FAULT_READ_SHORT) {
    int64_t keep = n / 2;  // give back what is not delivered
    f->position -= n - keep;
    n = keep;
  }
  return static_cast<int32_t>(n);
}

VX_API int32_t VX_CALL kernelWrite(int32_t handle, const void *buffer,
                                   int32_t count) {
  KernelFile *f = lookup(handle);
  if (!f || !f->writable || count < 0 || (count > 0 && !buffer)) return -1;
  VxFaultKind fault = takeFault(VX_FAULT_WRITE_FAIL);
  if (fault == VX_FAULT_WRITE_FAIL) return -1;
  if (count == 0) return cutAtPosition(f);
  if (int64_t{count} + f->position > INT32_MAX) return -1;
  if (fault == VX_FAULT_WRITE_SHORT) count /= 2;
  if (count == 0) return 0;
  return static_cast<int32_t>(
      writeBytes(f, static_cast<const uint8_t *>(buffer), count));
}

VX_API int32_t VX_CALL kernelSeek(int32_t handle, int32_t offset,
                                  int32_t origin) {
  KernelFile *f = lookup(handle);
  if (!f) return -1;
  int64_t base;
  switch (origin) {
    case KERNEL_SEEK_SET:
      base = 0;
      break;
    case KERNEL_SEEK_CUR:
      base = f->position;
      break;
    case KERNEL_SEEK_END:
      base = f->size;
      break;
    default:
      return -1;
  }
  int64_t target = base + offset;
  if (target < 0 || target > INT32_MAX) return -1;
  f->position = target;
  return static_cast<int32_t>(target);
}

VX_API int32_t VX_CALL vxOpenHandles(void) {
  std::lock_guard<std::mutex> guard(tableLock);
  return openCount;
}
}
