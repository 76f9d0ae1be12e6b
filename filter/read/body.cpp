// "BODY" data: height stored rows, top row first, nothing between them. A
// stored row is, each planeRowBytes long:
//   plane 0 | plane 1 | ... | plane nPlanes - 1 | mask (when masking is 1)
// raw when compression is none, else ByteRun1-coded to exactly fileRowBytes.
#include "read/body.h"

#include "decode/bitplanes.h"
#include "format/bitmap_header.h"
#include "ilbmfilter/kernel_services.h"
#include "read/byterun1.h"
#include "read/ham.h"
#include "read/read_state.h"

int32_t decodeBodyRow(int32_t file, ImageDescriptor *image, uint8_t *pixels,
                      uint8_t *fileRow) {
  auto *state = static_cast<IlbmReadState *>(image->state);
  if (state->bmhd.compression != kCompressionNone) {
    int32_t status =
        unpackByteRun1Into(file, image, state->runBlock, fileRow,
                           image->fileRowBytes, &state->runRowBytes);
    if (status != STATUS_OK) return status;
  } else if (kernelRead(file, fileRow, image->fileRowBytes) !=
             image->fileRowBytes) {
    return STATUS_READ_FAILED;
  }
  if (!state->ham) {
    planesToPacked(processorKernels(), state->planeRows, state->bmhd.nPlanes,
                   image->planeRowBytes, pixels, image->pixelRowBytes);
    return STATUS_OK;
  }
  int32_t codeBytes = (image->width + 3) & ~3;  // hamIndexRow's size
  planesToValues(processorKernels(), state->planeRows, state->bmhd.nPlanes,
                 image->planeRowBytes, state->hamIndexRow, codeBytes);
  return decodeHamRow(image, state->hamIndexRow, state->hamPixels);
}
