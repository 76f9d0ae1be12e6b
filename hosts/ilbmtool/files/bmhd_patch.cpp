#include "ilbmtool/files/bmhd_patch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/descriptor.h"
#include "hostside/iff/page_header.h"

namespace {

constexpr uint64_t kChunkHeader = 8;   // id, size
constexpr uint64_t kGroupHeader = 12;  // id, size, type
constexpr uint32_t kBmhdBytes = 20;
// Offsets in the BMHD's data.
constexpr uint64_t kMaskingAt = 9;
constexpr uint64_t kTransparentAt = 12;  // big-endian, two bytes
constexpr uint64_t kAspectAt = 14;       // xAspect, then yAspect

struct File {
  int fd;
  uint64_t length;
};

bool readAt(const File &file, uint64_t at, uint8_t *out, size_t size) {
  if (at > file.length || size > file.length - at) return false;
  return pread(file.fd, out, size, static_cast<off_t>(at)) ==
         static_cast<ssize_t>(size);
}

void writeAt(const File &file, uint64_t at, const uint8_t *data, size_t size) {
  if (pwrite(file.fd, data, size, static_cast<off_t>(at)) !=
      static_cast<ssize_t>(size))
    throw HostError("cannot set the BMHD: " + systemReason(errno));
}

uint32_t bigEndian(const uint8_t *bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
         uint32_t{bytes[2]} << 8 | bytes[3];
}

// The id and recorded size of the chunk at `at`, false past the file.
bool chunkAt(const File &file, uint64_t at, char id[4], uint64_t *size) {
  uint8_t head[kChunkHeader];
  if (!readAt(file, at, head, sizeof head)) return false;
  std::memcpy(id, head, 4);
  *size = bigEndian(head + 4);
  return true;
}

// Where the chunk after the one at `at` (of recorded `size`) starts.
uint64_t nextChunk(uint64_t at, uint64_t size) {
  return at + kChunkHeader + size + (size & 1);
}

// The start of page `page`'s "FORM": the file itself, or the page-th
// "FORM" of a "CAT ", walked to the file's end whatever the CAT's size.
uint64_t pageStart(const File &file, int32_t page) {
  char id[4];
  uint64_t size = 0;
  if (!chunkAt(file, 0, id, &size)) throw HostError("no BMHD to set");
  if (std::memcmp(id, "FORM", 4) == 0 && page == 1) return 0;
  if (std::memcmp(id, "CAT ", 4) != 0) throw HostError("no BMHD to set");
  int32_t seen = 0;
  for (uint64_t at = kGroupHeader; chunkAt(file, at, id, &size);
       at = nextChunk(at, size))
    if (std::memcmp(id, "FORM", 4) == 0 && ++seen == page) return at;
  throw HostError("no page " + std::to_string(page) + " to set the BMHD of");
}

// The offset of the BMHD's data in the "FORM" at `form`.
uint64_t bmhdData(const File &file, uint64_t form) {
  char id[4];
  uint64_t size = 0;
  if (!chunkAt(file, form, id, &size)) throw HostError("no BMHD to set");
  uint64_t end = std::min(file.length, form + kChunkHeader + size);
  for (uint64_t at = form + kGroupHeader;
       at + kChunkHeader <= end && chunkAt(file, at, id, &size);
       at = nextChunk(at, size))
    if (std::memcmp(id, "BMHD", 4) == 0 && size >= kBmhdBytes &&
        at + kChunkHeader + kBmhdBytes <= end)
      return at + kChunkHeader;
  throw HostError("no BMHD to set");
}

}  // namespace

void patchBmhd(const std::string &path, int32_t page, const BmhdPatch &fields) {
  if (!fields.any()) return;
  Descriptor descriptor(path, O_RDWR | O_CLOEXEC);
  struct stat info;
  if (descriptor.fd() < 0 || fstat(descriptor.fd(), &info) != 0)
    throw HostError("cannot set the BMHD: " + systemReason(errno));
  File file{descriptor.fd(), static_cast<uint64_t>(info.st_size)};
  uint64_t data = bmhdData(file, pageStart(file, page));
  if (fields.transparentColour >= 0) {
    uint8_t masking = kMaskTransparentColour;
    writeAt(file, data + kMaskingAt, &masking, 1);
    uint8_t colour[2] = {static_cast<uint8_t>(fields.transparentColour >> 8),
                         static_cast<uint8_t>(fields.transparentColour)};
    writeAt(file, data + kTransparentAt, colour, sizeof colour);
  }
  if (fields.xAspect != 0 && fields.yAspect != 0) {
    uint8_t aspect[2] = {fields.xAspect, fields.yAspect};
    writeAt(file, data + kAspectAt, aspect, sizeof aspect);
  }
}
