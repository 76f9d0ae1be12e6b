// The mark is two fields of the header written in one pwrite and flushed
// before the filter moves anything; the page walk and digest only read.
#include "ilbmtool/files/unfinished_mark.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/unfinished_edit.h"
#include "ilbmtool/files/range_digest.h"

namespace {

std::string systemMessage() { return strerror(errno); }

// Where page `page` (1-based) starts, as the walk of the file found its
// pages; where the walk stopped when there are fewer pages (the end, or a
// chunk that reaches past it, which the filter refuses).
uint64_t pageStart(const IffWalk &walk, int32_t page) {
  if (page >= 1 && static_cast<size_t>(page) <= walk.pages.size())
    return walk.pages[static_cast<size_t>(page) - 1].start;
  return walk.contentsStop;
}

// The bytes of page `page` with what follows it up to the next page: what
// removing it takes out.
uint64_t pageBytes(const IffWalk &walk, int32_t page) {
  if (page < 1 || static_cast<size_t>(page) > walk.pages.size()) return 0;
  const PageInCat &found = walk.pages[static_cast<size_t>(page) - 1];
  return found.followers - found.start;
}

// What repair needs to tell the old file and the new one apart after a
// stop; `mark` holds the old header, its length and `from` already.
EditRecord recordOf(const UnfinishedMark &mark, const IffWalk &walk,
                    const BoundedFile &file, const InPlaceEdit &edit) {
  EditRecord record;
  // An insert after the last page moves nothing: it appends.
  record.kind = edit.kind == PageEdit::Insert && mark.from >= mark.length
                    ? PageEdit::Append
                    : edit.kind;
  record.filterFinishes = edit.filterFinishes;
  std::memcpy(record.oldHeader, mark.header, sizeof record.oldHeader);
  record.oldLength = mark.length;
  record.from = mark.from;
  if (edit.kind == PageEdit::Replace || edit.kind == PageEdit::Delete)
    record.removed = pageBytes(walk, edit.page);
  record.fromDigest = mark.digest;
  record.keptDigest = rangeDigest(
      file, std::min(mark.from + record.removed, mark.length), mark.length);
  return record;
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
                              const std::string &shown,
                              const InPlaceEdit &edit) {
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
  mark.from =
      edit.kind == PageEdit::Append ? file.size() : pageStart(walk, edit.page);
  mark.digest = rangeDigest(file, mark.from, file.size());
  storeEditRecord(fd, recordOf(mark, walk, file, edit));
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
  dropEditRecord(mark.fd);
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
        rangeDigest(file, mark.from, file.size()) != mark.digest)
      return false;
    writeAt(mark.fd, mark.shown, mark.header + 4, 8, 4);
    dropEditRecord(mark.fd);
    return true;
  } catch (const HostError &) {
    return false;
  }
}
