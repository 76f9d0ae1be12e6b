#include "write/body_writer.h"

#include "host/kernel_services.h"
#include "iff/byte_order.h"
#include "iff/chunk_id.h"
#include "iff/file_io.h"
#include "protocol/format_codes.h"
#include "write/byterun1_encoder.h"
#include "write/chunky_to_planes.h"
#include "write/write_state.h"

namespace {

// Each plane row is coded on its own, as readers expect; the coded row goes
// out in one write. The scratch of 2n + 5 bytes holds any coded row.
int32_t writePackedRow(int32_t file, const ImageDescriptor *image,
                       const uint8_t *fileRow) {
  int32_t rowBytes = image->fileRowBytes;
  auto *coded = static_cast<uint8_t *>(kernelAlloc(2 * rowBytes + 5));
  if (!coded) return STATUS_NO_SCRATCH;
  int32_t codedBytes = 0;
  for (int32_t plane = 0; plane < image->bitsPerPixel; ++plane)
    codedBytes += packByteRun1(fileRow + plane * image->planeRowBytes,
                               image->planeRowBytes, coded + codedBytes);
  int32_t status = writeExactly(file, coded, codedBytes);
  kernelFree(coded);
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
  auto **planeRows = static_cast<uint8_t **>(kernelAlloc(
      image->bitsPerPixel * static_cast<int32_t>(sizeof(uint8_t *))));
  if (!planeRows) return STATUS_NO_SCRATCH;
  for (int32_t plane = 0; plane < image->bitsPerPixel; ++plane)
    planeRows[plane] = fileRow + plane * image->planeRowBytes;
  chunkyToPlanes(image, pixels, image->pixelRowBytes, planeRows);
  int32_t status = writeStoredRow(file, image, fileRow);
  kernelFree(planeRows);
  return status;
}

// Fills in the two sizes left open: BODY's (row data plus its pad byte) and
// FORM's (everything after the FORM size field). The file is left at
// formStart + 8.
int32_t endBodyWrite(int32_t file, ImageDescriptor *image) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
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
