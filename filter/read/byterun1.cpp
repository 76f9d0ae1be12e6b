// ByteRun1 rows read through the kernel's files and unpacked in memory
// (decode/byterun1_unpack.h). Records may cross plane rows but never the
// end of the stored row.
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

#include "decode/byterun1_unpack.h"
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

// The decoding loop around the in-memory unpacking: p walks the block, o
// the row; the block is refilled whenever the next record is not whole in
// it. *position receives p at the end.
int32_t decodeRecords(int32_t file, Block *block, uint8_t *out, int32_t length,
                      int32_t *position) {
  int32_t p = 0;
  int32_t o = 0;
  int32_t status = STATUS_OK;
  for (;;) {
    RunProgress run =
        unpackRecords(block->bytes + p, block->filled - p, out + o, length - o);
    p += run.read;
    o += run.written;
    if (run.stop == RunStop::filled) break;
    if (run.stop == RunStop::overrun) {
      status = STATUS_BAD_FORMAT;
      break;
    }
    if (!refill(file, block, &p, &status)) break;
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
