// ByteRun1 records, control byte n read as a signed byte:
//   n = 0..127     n + 1 literal bytes follow
//   n = -1..-127   one byte follows, repeated 1 - n times
//   n = -128       no-op
// Records may cross plane rows but never the end of the stored row.
//
// A row costs one block read and one relative seek back to the row's end.
// The read asks for a little more than the previous row took (rows of one
// picture code to similar lengths), not the whole block, since every byte
// read past the row is copied for nothing. A row may be longer than that
// read or the block (wide one-plane pictures with a mask that do not
// compress, rows padded with no-ops): when a record lies past the bytes
// read and the read gave all it was asked, the block is refilled; only a
// short read means the data has really ended.
#include "read/byterun1.h"

#include <cstring>

#include "ilbmfilter/ilbmfilter.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/sizes.h"

namespace {

struct Block {
  uint8_t *bytes;
  int32_t size;    // room
  int32_t filled;  // bytes read into it (k)
  bool ended;      // the last read gave less than it was asked
  int32_t total;   // bytes read for the row in all
};

// Reads up to count bytes behind those filled: the count read, or -1.
int32_t readMore(int32_t file, Block *block, int32_t count) {
  int32_t got = kernelRead(file, block->bytes + block->filled, count);
  if (got < 0) return got;
  block->ended = got < count;
  block->filled += got;
  block->total += got;
  return got;
}

// Keeps the unused tail from `from` on and reads behind it. False when the
// last read was short (no more data) or failed; status tells which.
bool refill(int32_t file, Block *block, int32_t *from, int32_t *status) {
  if (block->ended) {
    *status = STATUS_CORRUPT_RUN;
    return false;
  }
  int32_t kept = block->filled - *from;
  std::memmove(block->bytes, block->bytes + *from, kept);
  *from = 0;
  block->filled = kept;
  int32_t count = readMore(file, block, block->size - kept);
  if (count <= 0) {
    *status = count < 0 ? STATUS_READ_FAILED : STATUS_CORRUPT_RUN;
    return false;
  }
  return true;
}

// Most records are short. Where the row (and, for a literal, the bytes read)
// reach 16 bytes further, a short record is moved as one fixed 16-byte block,
// a single vector move; the bytes written past the record stay inside the row
// and are overwritten by the records that follow.
constexpr int32_t kShortRecord = 16;

inline void fillRun(uint8_t *to, uint8_t value, int32_t count, int32_t room) {
  if (count <= kShortRecord && room >= kShortRecord)
    std::memset(to, value, kShortRecord);
  else
    std::memset(to, value, static_cast<size_t>(count));
}

inline void copyLiteral(uint8_t *to, const uint8_t *from, int32_t count,
                        int32_t room, int32_t available) {
  if (count <= kShortRecord && room >= kShortRecord &&
      available >= kShortRecord)
    std::memcpy(to, from, kShortRecord);
  else
    std::memcpy(to, from, static_cast<size_t>(count));
}

// A record's longest output and, with its control byte, its longest input.
constexpr int32_t kLongestRecord = 128;

// Records in the clear: while the longest record fits both the row and the
// bytes read, no record can fail or need a refill, so none is checked, and
// each is moved in whole 16-byte blocks (its length rounded up). Leaves p
// and o at the first record not in the clear.
void decodeClearRecords(const uint8_t *bytes, int32_t k, uint8_t *out,
                        int32_t length, int32_t *position, int32_t *written) {
  int32_t p = *position;
  int32_t o = *written;
  while (o <= length - kLongestRecord && p < k - kLongestRecord) {
    int32_t n = static_cast<int8_t>(bytes[p]);
    if (n >= 0) {
      for (int32_t i = 0; i <= n; i += kShortRecord)
        std::memcpy(out + o + i, bytes + p + 1 + i, kShortRecord);
      p += n + 2;
      o += n + 1;
    } else if (n != -128) {
      uint8_t run[kShortRecord];
      std::memset(run, bytes[p + 1], kShortRecord);
      for (int32_t i = 0; i < 1 - n; i += kShortRecord)
        std::memcpy(out + o + i, run, kShortRecord);
      p += 2;
      o += 1 - n;
    } else {
      p += 1;
    }
  }
  *position = p;
  *written = o;
}

// The decoding loop: p walks the block, o the row. The block's bytes and
// count are held locally (stores to out cannot change them) and taken up
// again after each refill; *position receives p at the end.
int32_t decodeRecords(int32_t file, Block *block, uint8_t *out, int32_t length,
                      int32_t *position) {
  const uint8_t *bytes = block->bytes;
  int32_t k = block->filled;
  int32_t p = 0;
  int32_t o = 0;
  int32_t status = STATUS_OK;
  while (o < length) {
    decodeClearRecords(bytes, k, out, length, &p, &o);
    if (o >= length) break;
    if (p >= k) {  // the control byte lies past the bytes read
      if (!refill(file, block, &p, &status)) break;
      k = block->filled;
      continue;
    }
    int32_t n = static_cast<int8_t>(bytes[p]);
    if (n == -128) {
      p += 1;
      continue;
    }
    int32_t m = n < 0 ? 1 - n : n + 1;
    if (o + m > length) {
      status = STATUS_BAD_FORMAT;
      break;
    }
    bool complete = n < 0 ? p + 1 < k : p + m < k;
    if (!complete) {
      if (!refill(file, block, &p, &status)) break;
      k = block->filled;
      continue;
    }
    if (n < 0) {
      fillRun(out + o, bytes[p + 1], m, length - o);
      p += 2;
    } else {
      copyLiteral(out + o, bytes + p + 1, m, length - o, k - p - 1);
      p += m + 1;
    }
    o += m;
  }
  *position = p;
  return status;
}

}  // namespace

int64_t scratchBlockBytes(const ImageDescriptor *image) {
  return 2 * int64_t{image->bitsPerPixel} * image->planeRowBytes + 5;
}

namespace {

// The first read's size: the previous row's bytes and an eighth more, and
// the margin for rows that code a little longer; the whole block for the
// first row.
constexpr int32_t kReadMargin = 256;

int32_t firstRead(int32_t size, int32_t previous) {
  if (previous <= 0 || previous >= size) return size;
  int64_t wanted = int64_t{previous} + previous / 8 + kReadMargin;
  return wanted < size ? static_cast<int32_t>(wanted) : size;
}

}  // namespace

int32_t unpackByteRun1Into(int32_t file, const ImageDescriptor *image,
                           uint8_t *bytes, uint8_t *out, int32_t length,
                           int32_t *rowBytes) {
  // A row of no bytes (a zero-width picture) is complete before its first
  // record: nothing is read, so a body that ends there does not fail.
  if (length <= 0) return STATUS_OK;
  int32_t size = static_cast<int32_t>(scratchBlockBytes(image));
  Block block{bytes, size, 0, false, 0};
  int32_t got = readMore(file, &block, firstRead(size, *rowBytes));
  if (got < 0) return STATUS_READ_FAILED;
  if (got == 0) return STATUS_DATA_ENDED;
  int32_t p = 0;
  int32_t status = decodeRecords(file, &block, out, length, &p);
  // Back to the end of the row's records, for the next row's read.
  if (kernelSeek(file, p - block.filled, KERNEL_SEEK_CUR) < 0 &&
      status == STATUS_OK)
    status = STATUS_SEEK_FAILED;
  *rowBytes = block.total - (block.filled - p);
  return status;
}

int32_t unpackByteRun1(int32_t file, const ImageDescriptor *image, uint8_t *out,
                       int32_t length) {
  if (length <= 0) return STATUS_OK;
  int64_t size = scratchBlockBytes(image);
  if (!fitsInt32(size)) return STATUS_TOO_LARGE;
  auto *block = static_cast<uint8_t *>(kernelAlloc(static_cast<int32_t>(size)));
  if (!block) return STATUS_NO_SCRATCH;
  int32_t rowBytes = 0;
  int32_t status =
      unpackByteRun1Into(file, image, block, out, length, &rowBytes);
  kernelFree(block);
  return status;
}
