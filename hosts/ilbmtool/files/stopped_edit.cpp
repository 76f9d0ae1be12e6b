// The states an in-place edit passes through, by kind (O: the old bytes
// from `from` on, P: the page it removes, K: the old bytes after P, N: the
// new page; "size" says when the filter writes the CAT size, and for which
// length):
//
//   append   O -> O N -> (size: new)
//   insert   O -> O N -> (size: new) -> gap opened, N copied in -> N O [N]
//   replace  O -> O N -> (size: placed) -> P N K [N] -> (size: new)
//              -> P closed up -> N K [stale]
//   delete   O -> (size: new) -> P closed up -> K [stale]
//
// [ ] is a tail that the last cut removes. Until the edit writes over a
// byte of O, the old file is there (with whatever it appended); after its
// last move the new one is, in front of that tail.
#include "ilbmtool/files/stopped_edit.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "format/byte_order.h"
#include "format/chunk_header.h"
#include "format/chunk_id.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "ilbmtool/files/range_digest.h"

namespace {

// The most a "CAT " size field can say, with its header.
constexpr uint64_t kLargestCat = uint64_t{UINT32_MAX} + kChunkHeaderBytes;
// Pieces in which two runs of the file are compared or moved.
constexpr size_t kComparePiece = 1 << 16;

// The bytes of the whole "FORM" chunk at `at`, with its pad byte: the page
// a move carries. Nothing when no FORM header lies there.
std::optional<uint64_t> formAt(const BoundedFile &file, uint64_t at) {
  if (at + kChunkHeaderBytes > file.size()) return std::nullopt;
  uint8_t header[kChunkHeaderBytes];
  file.read(at, header, sizeof header);
  if (!sameId(header, "FORM")) return std::nullopt;
  return kChunkHeaderBytes + paddedDataBytes(bigEndian32(header + 4));
}

bool sameBytes(const BoundedFile &file, uint64_t a, uint64_t b,
               uint64_t count) {
  std::vector<uint8_t> one(kComparePiece), other(kComparePiece);
  for (uint64_t done = 0; done < count;) {
    size_t n =
        static_cast<size_t>(std::min<uint64_t>(kComparePiece, count - done));
    file.read(a + done, one.data(), n);
    file.read(b + done, other.data(), n);
    if (std::memcmp(one.data(), other.data(), n) != 0) return false;
    done += n;
  }
  return true;
}

uint32_t sizeField(const BoundedFile &file) {
  uint8_t size[4];
  file.read(4, size, 4);
  return bigEndian32(size);
}

void putSizeFor(uint8_t *at, uint64_t length) {
  putBigEndian32(at, static_cast<uint32_t>(length - kChunkHeaderBytes));
}

StoppedEditFix fixTo(StoppedEditOutcome outcome, uint64_t length,
                     const uint8_t oldHeader[12], uint64_t fileBytes) {
  StoppedEditFix fix;
  fix.outcome = outcome;
  fix.length = length;
  putSizeFor(fix.sizeAndType, length);
  std::memcpy(fix.sizeAndType + 4, oldHeader + 8, 4);
  fix.shorter = fileBytes > length ? fileBytes - length : 0;
  return fix;
}

// The new page, `page` bytes at `at`, is in place with the bytes it goes
// before after it, whole up to `placed` (their digest `rest`): the old
// copy of the page that ends the file until the cut is the same, or is cut.
bool placedBefore(const BoundedFile &file, uint64_t at, uint64_t page,
                  uint64_t placed, uint64_t rest) {
  const uint64_t length = file.size();
  bool tailDone = length == placed || (length == placed + page &&
                                       sameBytes(file, placed, at, page));
  return tailDone && rangeDigest(file, at + page, placed) == rest;
}

// A replace places its new page after the old one, then closes the gap of
// the old one. Stopped between the two, its size field is the placed
// file's or already the new one's; the fix finishes the edit as the filter
// does.
std::optional<StoppedEditFix> replaceToFinish(const BoundedFile &file,
                                              const EditRecord &r) {
  const uint64_t at = r.from + r.removed;
  std::optional<uint64_t> page = formAt(file, at);
  if (!page || r.removed == 0) return std::nullopt;
  uint64_t placed = r.oldLength + *page;
  uint64_t whole = placed - r.removed;
  uint32_t size = sizeField(file);
  if (placed > kLargestCat ||
      (size != placed - kChunkHeaderBytes &&
       size != whole - kChunkHeaderBytes) ||
      !placedBefore(file, at, *page, placed, r.keptDigest))
    return std::nullopt;
  StoppedEditFix fix =
      fixTo(StoppedEditOutcome::Completed, whole, r.oldHeader, file.size());
  if (file.size() > placed) fix.cutFirst = placed;
  fix.moveFrom = at;
  fix.moveTo = r.from;
  fix.moveCount = placed - at;
  return fix;
}

// The length of the new file when the file holds it (a stale tail aside),
// else nothing.
std::optional<uint64_t> newLength(const BoundedFile &file,
                                  const EditRecord &r) {
  const uint64_t length = file.size();
  if (r.kind == PageEdit::Append) {
    std::optional<uint64_t> page = formAt(file, r.from);
    if (!page) return std::nullopt;
    uint64_t whole = r.from + *page;
    if (length == whole && whole <= kLargestCat) return whole;
    return std::nullopt;
  }
  uint64_t page = 0;
  if (r.kind != PageEdit::Delete) {
    std::optional<uint64_t> found = formAt(file, r.from);
    if (!found) return std::nullopt;
    page = *found;
  }
  if (r.kind != PageEdit::Insert && r.removed == 0) return std::nullopt;
  uint64_t whole = r.oldLength + page - r.removed;
  if (whole > length || whole > kLargestCat ||
      sizeField(file) != whole - kChunkHeaderBytes)
    return std::nullopt;
  if (r.kind == PageEdit::Insert)
    return placedBefore(file, r.from, page, whole, r.fromDigest)
               ? std::optional<uint64_t>(whole)
               : std::nullopt;
  if (rangeDigest(file, r.from + page, whole) != r.keptDigest)
    return std::nullopt;
  return whole;
}

bool recordFits(const EditRecord &r) {
  return sameId(r.oldHeader, "CAT ") && r.from >= kGroupHeaderBytes &&
         r.from <= r.oldLength && r.removed <= r.oldLength - r.from &&
         r.oldLength <= kLargestCat;
}

void flushOrThrow(int fd, const std::string &shown) {
  if (fsync(fd) != 0)
    throw HostError("cannot flush " + shown +
                    " to the disk: " + strerror(errno));
}

void cutAt(int fd, const std::string &shown, uint64_t length) {
  if (ftruncate(fd, static_cast<off_t>(length)) != 0)
    throw HostError("cannot cut " + shown + ": " + strerror(errno));
  flushOrThrow(fd, shown);
}

void writeAt(int fd, const std::string &shown, const uint8_t *bytes,
             size_t count, uint64_t at) {
  errno = 0;
  if (pwrite(fd, bytes, count, static_cast<off_t>(at)) !=
      static_cast<ssize_t>(count))
    throw HostError("cannot write " + shown + ": " +
                    (errno != 0 ? strerror(errno) : "a short write"));
}

// Front to back, so that no piece overwrites bytes still to be moved.
void moveDown(int fd, const std::string &shown, const StoppedEditFix &fix) {
  std::vector<uint8_t> piece(kComparePiece);
  for (uint64_t done = 0; done < fix.moveCount;) {
    size_t n = static_cast<size_t>(
        std::min<uint64_t>(piece.size(), fix.moveCount - done));
    errno = 0;
    if (pread(fd, piece.data(), n, static_cast<off_t>(fix.moveFrom + done)) !=
        static_cast<ssize_t>(n))
      throw HostError("cannot read " + shown + ": " +
                      (errno != 0 ? strerror(errno) : "a short read"));
    writeAt(fd, shown, piece.data(), n, fix.moveTo + done);
    done += n;
  }
  flushOrThrow(fd, shown);
}

}  // namespace

StoppedEditFix judgeStoppedEdit(const BoundedFile &file,
                                const EditRecord &record) {
  if (!recordFits(record) || file.size() < kGroupHeaderBytes) return {};
  if (record.filterFinishes) {
    if (std::optional<uint64_t> whole = newLength(file, record))
      return fixTo(StoppedEditOutcome::Completed, *whole, record.oldHeader,
                   file.size());
    if (record.kind == PageEdit::Replace)
      if (std::optional<StoppedEditFix> fix = replaceToFinish(file, record))
        return *fix;
  }
  if (file.size() >= record.oldLength &&
      rangeDigest(file, record.from, record.oldLength) == record.fromDigest)
    return fixTo(StoppedEditOutcome::Undone, record.oldLength, record.oldHeader,
                 file.size());
  return {};
}

void applyStoppedEditFix(int fd, const std::string &shown,
                         const StoppedEditFix &fix) {
  if (fix.cutFirst != 0) cutAt(fd, shown, fix.cutFirst);
  if (fix.moveCount != 0) {
    // The new size first, as the filter writes it before it closes a gap.
    writeAt(fd, shown, fix.sizeAndType, 4, 4);
    flushOrThrow(fd, shown);
    moveDown(fd, shown, fix);
  }
  cutAt(fd, shown, fix.length);
  writeAt(fd, shown, fix.sizeAndType, sizeof fix.sizeAndType, 4);
  flushOrThrow(fd, shown);
  dropEditRecord(fd);
}
