#include "write/body_writer.h"

#include <cstdint>

#include "format/byte_order.h"
#include "format/chunk_id.h"
#include "format/format_codes.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "write/byterun1_encoder.h"
#include "write/chunky_to_planes.h"
#include "write/write_state.h"

namespace {

// Writes out the coded rows held in the state.
int32_t flushCodedRows(int32_t file, IlbmWriteState *state) {
  int32_t status = writeExactly(file, state->coded, state->codedBytes);
  state->codedBytes = 0;
  return status;
}

int32_t packPlaneRows(const ImageDescriptor *image, const uint8_t *fileRow,
                      uint8_t *coded) {
  int32_t codedBytes = 0;
  for (int32_t plane = 0; plane < image->bitsPerPixel; ++plane)
    codedBytes += packByteRun1(fileRow + plane * image->planeRowBytes,
                               image->planeRowBytes, coded + codedBytes);
  return codedBytes;
}

// A row too wide for the state's buffer is coded into scratch of its own
// and written at once.
int32_t writeWidePackedRow(int32_t file, const ImageDescriptor *image,
                           const uint8_t *fileRow, int64_t bound) {
  if (bound > INT32_MAX) return STATUS_NO_SCRATCH;
  auto *coded =
      static_cast<uint8_t *>(kernelAlloc(static_cast<int32_t>(bound)));
  if (!coded) return STATUS_NO_SCRATCH;
  int32_t status =
      writeExactly(file, coded, packPlaneRows(image, fileRow, coded));
  kernelFree(coded);
  return status;
}

// Each plane row is coded on its own, as readers expect. Coded rows gather
// in the state and are written when the next might not fit, and after the
// picture's last row. 2n + 5 bytes hold any coded row.
int32_t writePackedRow(int32_t file, const ImageDescriptor *image,
                       const uint8_t *fileRow) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
  int64_t bound = 2 * int64_t{image->fileRowBytes} + 5;
  int32_t status = STATUS_OK;
  if (state->codedBytes + bound > kCodedRowsBytes)
    status = flushCodedRows(file, state);
  if (status == STATUS_OK && bound > kCodedRowsBytes)
    status = writeWidePackedRow(file, image, fileRow, bound);
  else if (status == STATUS_OK)
    state->codedBytes +=
        packPlaneRows(image, fileRow, state->coded + state->codedBytes);
  if (status == STATUS_OK && ++state->rowsWritten >= image->height)
    status = flushCodedRows(file, state);
  return status;
}

int32_t writeZeroByte(int32_t file) {
  const uint8_t zero = 0;
  return writeExactly(file, &zero, 1);
}

}  // namespace

int32_t beginBodyWrite(int32_t file, ImageDescriptor *image) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
  uint32_t id = chunkId("BODY");
  readBigEndianLongs(&id, 4);
  int32_t status = writeExactly(file, &id, 4);
  if (status != STATUS_OK) return status;
  if (kernelSeek(file, 4, KERNEL_SEEK_CUR) < 0) return STATUS_SEEK_FAILED;
  state->bodyStart = kernelSeek(file, 0, KERNEL_SEEK_CUR);
  return state->bodyStart < 0 ? STATUS_SEEK_FAILED : STATUS_OK;
}

int32_t writeStoredRow(int32_t file, const ImageDescriptor *image,
                       const uint8_t *fileRow) {
  if (!isSaveFormat(image->formatCode)) return STATUS_UNSUPPORTED;
  if (isPackedFormat(image->formatCode))
    return writePackedRow(file, image, fileRow);
  return writeExactly(file, fileRow, image->fileRowBytes);
}

int32_t writeStrip(int32_t file, ImageDescriptor *image, uint8_t *pixels,
                   uint8_t *fileRow) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
  if (image->bitsPerPixel > ILBM_WRITE_TRUECOLOR_BITS) return STATUS_BAD_BITS;
  for (int32_t plane = 0; plane < image->bitsPerPixel; ++plane)
    state->planeRows[plane] = fileRow + plane * image->planeRowBytes;
  chunkyToPlanes(image, pixels, image->pixelRowBytes, state->planeRows);
  return writeStoredRow(file, image, fileRow);
}

// Fills in the two sizes left open: BODY's (row data plus its pad byte) and
// FORM's (everything after the FORM size field). The file is left at
// formStart + 8.
int32_t endBodyWrite(int32_t file, ImageDescriptor *image) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
  int32_t flushed = flushCodedRows(file, state);
  if (flushed != STATUS_OK) return flushed;
  int32_t end = kernelSeek(file, 0, KERNEL_SEEK_CUR);
  if (end < 0) return STATUS_SEEK_FAILED;
  int32_t bodySize = end - state->bodyStart;
  int32_t status = STATUS_OK;
  if (bodySize % 2 != 0) {
    status = writeZeroByte(file);
    ++bodySize;
  }
  int32_t formSize = state->bodyStart + bodySize - state->formStart - 8;
  if (status == STATUS_OK &&
      formSize % 2 != 0) {  // even whenever every chunk is
    status = writeZeroByte(file);
    ++formSize;
  }
  if (status == STATUS_OK)
    status = writeBigEndianAt(file, state->bodyStart - 4,
                              static_cast<uint32_t>(bodySize));
  if (status == STATUS_OK)
    status = writeBigEndianAt(file, state->formStart + 4,
                              static_cast<uint32_t>(formSize));
  return status;
}
