// The mark is two fields of the header written in one pwrite and flushed
// before the filter moves anything; the page walk and digest only read.
#include "ilbmtool/files/unfinished_mark.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/unfinished_edit.h"

namespace {

constexpr size_t kDigestPiece = 1 << 20;

std::string systemMessage() { return strerror(errno); }

// Where page `page` (1-based) starts, as the walk of the file found its
// pages; where the walk stopped when there are fewer pages (the end, or a
// chunk that reaches past it, which the filter refuses).
uint64_t pageStart(const IffWalk &walk, int32_t page) {
  if (static_cast<size_t>(page) <= walk.pages.size())
    return walk.pages[static_cast<size_t>(page) - 1].start;
  return walk.contentsStop;
}

// 64 bits mixed from every byte from `from` to the end of the file, eight
// at a time (a piece is zero-filled to a whole word).
uint64_t digestFrom(const BoundedFile &file, uint64_t from) {
  std::vector<uint8_t> piece(kDigestPiece);
  uint64_t h = 0x9e3779b97f4a7c15u ^ file.size();
  for (uint64_t at = from; at < file.size();) {
    size_t n =
        static_cast<size_t>(std::min<uint64_t>(piece.size(), file.size() - at));
    file.read(at, piece.data(), n);
    std::memset(piece.data() + n, 0, (8 - n % 8) % 8);
    for (size_t i = 0; i < n; i += 8) {
      uint64_t word;
      std::memcpy(&word, piece.data() + i, 8);
      h = (h ^ word) * 0x100000001b3u;
      h ^= h >> 29;
    }
    at += n;
  }
  return h;
}

void syncOrThrow(int fd, const std::string &shown) {
  if (fsync(fd) != 0)
    throw HostError("cannot flush " + shown +
                    " to the disk: " + systemMessage());
}

void writeAt(int fd, const std::string &shown, const uint8_t *bytes,
             size_t count, off_t offset) {
  errno = 0;
  if (pwrite(fd, bytes, count, offset) != static_cast<ssize_t>(count))
    throw HostError("cannot write " + shown + ": " +
                    (errno != 0 ? systemMessage() : "a short write"));
  syncOrThrow(fd, shown);
}

}  // namespace

UnfinishedMark markUnfinished(int fd, const std::string &path,
                              const std::string &shown, int32_t firstPage) {
  UnfinishedMark mark;
  mark.fd = fd;
  mark.path = path;
  mark.shown = shown;
  IffFile iff(path);
  const BoundedFile &file = iff.file();
  const IffWalk &walk = iff.walk();
  iff.checkWalked();
  if (!walk.regular || walk.headBytes < kGroupHeaderBytes) return mark;
  std::memcpy(mark.header, walk.head, kGroupHeaderBytes);
  if (std::memcmp(mark.header, "CAT ", 4) != 0) return mark;
  // A file still marked by an edit that had finished gets the type this
  // system writes when this edit ends.
  if (markedUnfinished(mark.header)) std::memcpy(mark.header + 8, kCatType, 4);
  mark.length = file.size();
  mark.from = firstPage >= 1 ? pageStart(walk, firstPage) : file.size();
  mark.digest = digestFrom(file, mark.from);
  uint8_t marked[8];
  std::memcpy(marked, kUnfinishedSize, 4);
  std::memcpy(marked + 4, kUnfinishedType, 4);
  writeAt(fd, shown, marked, sizeof marked, 4);
  mark.placed = true;
  return mark;
}

void writeCatType(int fd, const std::string &shown, const uint8_t type[4]) {
  writeAt(fd, shown, type, 4, 8);
}

void clearMark(const UnfinishedMark &mark) {
  if (!mark.placed) return;
  writeAt(mark.fd, mark.shown, mark.header + 8, 4, 8);
}

bool putBackIfUnchanged(const UnfinishedMark &mark) {
  if (!mark.placed) return true;
  try {
    BoundedFile file(mark.path);
    uint8_t header[kGroupHeaderBytes];
    if (file.size() != mark.length) return false;
    file.read(0, header, kGroupHeaderBytes);
    if (!markedUnfinished(header) ||
        std::memcmp(header + 4, kUnfinishedSize, 4) != 0 ||
        digestFrom(file, mark.from) != mark.digest)
      return false;
    writeAt(mark.fd, mark.shown, mark.header + 4, 8, 4);
    return true;
  } catch (const HostError &) {
    return false;
  }
}
