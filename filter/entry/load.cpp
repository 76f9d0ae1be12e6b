// fltLoad: decodes one page into the host's bitmap. The palette goes to the
// bitmap through the kernel; the rows go to the host's callback, one strip
// (one row) at a time, top row first.
#include "entry/load_frame.h"
#include "handler/handlers.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/messages.h"
#include "protocol/sizes.h"

namespace {

int32_t stripFlags(int32_t row, int32_t rowsPerStrip, int32_t height) {
  int32_t flags = STRIP_BASE_FLAGS;
  if (row == 0) flags |= STRIP_FIRST;
  if (int64_t{row} + rowsPerStrip >= height) flags |= STRIP_LAST;
  return flags;
}

// Decodes every strip and hands it over; the answer is the last callback's,
// or -9 when a row cannot be decoded.
int32_t deliverStrips(int32_t file, const LoadRequest *request,
                      ImageDescriptor *image, StripParams *strip) {
  int32_t status = STATUS_OK;
  int32_t step = image->rowsPerStrip;
  for (int32_t row = 0; row < image->height; row += step) {
    strip->endRow = row + step;
    if (loadHandler(MSG_READ_STRIP, file, strip) != STATUS_OK)
      return STATUS_BAD_FORMAT;
    int32_t count = image->height - row < step ? image->height - row : step;
    status = request->rowCallback(
        request->callbackData, request->bitmap, strip->buffers->pixels,
        stripFlags(row, step, image->height), row, count, request->callbackArg);
    if (status != STATUS_OK) return status;
  }
  return status;
}

// From the body tables to the last strip. status is the palette hand-over's
// answer, which stands only for a picture without rows.
int32_t readBody(int32_t file, const LoadRequest *request,
                 ImageDescriptor *image, StripBuffers *buffers,
                 int32_t status) {
  StripParams strip{image, buffers, 0};
  if (loadHandler(MSG_BEGIN_BODY_READ, file, &strip) != STATUS_OK ||
      kernelSeek(file, image->bodyOffset, KERNEL_SEEK_SET) < 0) {
    status = STATUS_BAD_FORMAT;
  } else {
    request->bitmap->colorOrder = image->colorOrder;
    request->bitmap->orientation = image->orientation;
    if (image->height > 0) status = deliverStrips(file, request, image, &strip);
  }
  loadHandler(MSG_END_BODY_READ, file, &strip);
  return status;
}

// Allocates the strip buffers around the body stage.
int32_t readRows(int32_t file, const LoadRequest *request,
                 ImageDescriptor *image, int32_t status) {
  int64_t stripBytes = int64_t{image->pixelRowBytes} * image->rowsPerStrip;
  if (!fitsInt32(stripBytes)) return STATUS_TOO_LARGE;
  StripBuffers buffers{};
  buffers.pixels =
      static_cast<uint8_t *>(kernelAlloc(static_cast<int32_t>(stripBytes)));
  if (buffers.pixels)
    buffers.fileRow = static_cast<uint8_t *>(kernelAlloc(image->fileRowBytes));
  if (buffers.fileRow)
    status = readBody(file, request, image, &buffers, status);
  else
    status = STATUS_NO_MEMORY;
  kernelFree(buffers.fileRow);
  kernelFree(buffers.pixels);
  return status;
}

// Header, palette and body of the open file.
int32_t loadPage(int32_t file, const LoadRequest *request,
                 ImageDescriptor *image) {
  if (loadHandler(MSG_READ_HEADER, file, image) != STATUS_OK)
    return STATUS_BAD_FORMAT;
  if (image->rowsPerStrip < 1) image->rowsPerStrip = 1;

  // The bitmap takes its own copy of the colours; the handler keeps them
  // (HAM decoding reads them) until MSG_FINISH.
  PaletteParams palette{image, nullptr, nullptr, 0};
  if (loadHandler(MSG_READ_PALETTE, file, &palette) != STATUS_OK)
    return STATUS_BAD_FORMAT;
  return readRows(
      file, request, image,
      kernelSetPalette(request->bitmap, palette.entries, palette.entryCount));
}

}  // namespace

extern "C" ILBM_API int32_t ILBM_CALL fltLoad(LoadRequest *request) {
  ImageDescriptor image{};
  if (!request->fileName) return STATUS_NO_FILE_NAME;
  int32_t status = startLoadCall(&image);
  if (status != STATUS_OK) return status;
  int32_t file =
      kernelOpen(request->fileName, KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  if (file == -1) {
    finishLoadCall(&image, 0, false);
    return STATUS_OPEN_FAILED;
  }
  image.pageNumber = requestedPage(request->options);
  status = loadPage(file, request, &image);
  finishLoadCall(&image, file, true);
  return status;
}
