// The kernel's file calls over the Win32 file API. Files are opened shared
// for reading, writing and deletion, as POSIX files are: a host may reopen a
// file it has open, and tests may remove it.
#include <windows.h>

#include "ilbmfilter/kernel_services.h"
#include "os_file.h"

namespace {

HANDLE handleOf(OsFile file) { return reinterpret_cast<HANDLE>(file); }

// ReadFile and WriteFile take 32-bit counts: at most 1 GiB per call.
DWORD nextTransfer(int64_t left) {
  constexpr int64_t kMaxTransfer = int64_t{1} << 30;
  return static_cast<DWORD>(left < kMaxTransfer ? left : kMaxTransfer);
}

bool seekTo(HANDLE handle, int64_t offset) {
  LARGE_INTEGER target;
  target.QuadPart = offset;
  LONG high = target.HighPart;
  DWORD low = SetFilePointer(handle, static_cast<LONG>(target.LowPart), &high,
                             FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
}

}  // namespace

bool osOpen(const char *fileName, int32_t flags, int32_t permission,
            OsFile *file) {
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (flags) {
    case KERNEL_OPEN_READ:
      access = GENERIC_READ;
      break;
    case KERNEL_OPEN_UPDATE:
      break;
    case KERNEL_OPEN_CREATE:
      disposition = OPEN_ALWAYS;  // an existing file keeps its contents
      break;
    default:
      return false;
  }
  // As on POSIX, the write permission decides whether a file created here
  // can be written again.
  DWORD attributes = (permission & KERNEL_PERMISSION_WRITE)
                         ? FILE_ATTRIBUTE_NORMAL
                         : FILE_ATTRIBUTE_READONLY;
  HANDLE handle = CreateFileA(
      fileName, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, disposition, attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return false;
  }
  *file = reinterpret_cast<OsFile>(handle);
  return true;
}

bool osClose(OsFile file) { return CloseHandle(handleOf(file)) != 0; }

int64_t osReadAt(OsFile file, void *buffer, int64_t count, int64_t offset) {
  HANDLE handle = handleOf(file);
  if (!seekTo(handle, offset)) return -1;
  int64_t done = 0;
  while (done < count) {
    DWORD got = 0;
    if (!ReadFile(handle, static_cast<char *>(buffer) + done,
                  nextTransfer(count - done), &got, nullptr))
      return -1;
    if (got == 0) break;  // the end of the file
    done += got;
  }
  return done;
}

// Writing past the end extends the file; the gap reads back as zero bytes.
int64_t osWriteAt(OsFile file, const void *buffer, int64_t count,
                  int64_t offset) {
  HANDLE handle = handleOf(file);
  if (!seekTo(handle, offset)) return -1;
  int64_t done = 0;
  while (done < count) {
    DWORD put = 0;
    if (!WriteFile(handle, static_cast<const char *>(buffer) + done,
                   nextTransfer(count - done), &put, nullptr) ||
        put == 0)
      return -1;
    done += put;
  }
  return done;
}

bool osTruncate(OsFile file, int64_t length) {
  HANDLE handle = handleOf(file);
  return seekTo(handle, length) && SetEndOfFile(handle);
}

int64_t osSize(OsFile file) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handleOf(file), &size)) return -1;
  return size.QuadPart;
}
