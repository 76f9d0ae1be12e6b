#include "protocol/sizes.h"
#include "write/header_writer.h"

int32_t describeBitmap(const SaveRequest *request, ImageDescriptor *image) {
  const HostBitmap *bitmap = request->bitmap;
  // The bitmap's own depth decides only the colour order; the rows arrive at
  // the requested depth, which is the depth written.
  image->colorOrder = bitmap->bitsPerPixel == ILBM_WRITE_TRUECOLOR_BITS
                          ? COLOR_ORDER_BGR
                          : COLOR_ORDER_INDEXED;
  // fltSave has refused sizes past ILBM_WRITE_MAX_SIDE.
  image->width = bitmap->width;
  image->height = bitmap->height;
  image->formatCode = request->formatCode;
  image->saveFlags =
      request->flags |
      (request->bitsPerPixel == ILBM_WRITE_TRUECOLOR_BITS ? SAVE_ROWS_24BIT
                                                          : 0);
  image->bitsPerPixel = request->bitsPerPixel;
  image->orientation = ORIENTATION_TOP_DOWN;
  image->planeRowBytes = planeRowBytesFor(image->width);
  int64_t fileRowBytes = int64_t{image->bitsPerPixel} * image->planeRowBytes;
  if (image->bitsPerPixel < 1 || !fitsInt32(fileRowBytes))
    return STATUS_BAD_BITS;
  image->fileRowBytes = static_cast<int32_t>(fileRowBytes);
  return STATUS_OK;
}
