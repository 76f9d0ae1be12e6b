// fltSave: writes a host bitmap as one ILBM picture, in a file of its own or
// as a page of a multi-page "CAT " file.
//
// Order: checks; state size, state, describe; file-row buffer; flags merged
// into the request; the bitmap turned top row first; beginRows; open;
// header, palette, body (getRows and one strip per row), end of body; page
// placement and CAT size; close; endRows; row order back; free.
//
// A save that fails once it has begun to change the target puts the target
// back: the file is cut to its former length and an existing CAT file gets
// its size field back. Placement that moves the page finishes the file
// itself (it writes the final CAT size before it moves anything); the one
// step that cannot be undone is the removal of a replaced page, which
// overwrites that page in place.
#include "handler/handlers.h"
#include "handler/messages.h"
#include "handler/sizes.h"
#include "host/kernel_services.h"
#include "pages/cat_size.h"
#include "pages/page_placement.h"
#include "pages/save_target.h"
#include "write/file_io.h"

namespace {

struct SaveCall {
  SaveRequest *request;
  HostBitmap *bitmap;
  ImageDescriptor image;
  StripBuffers buffers;
  void *rowContext;
  int32_t rowFlags;
  uint8_t *palette;
};

bool writableDepth(int32_t bits) {
  return (bits >= 1 && bits <= 8) || bits == 24;
}

// The BMHD holds 16-bit sizes.
bool fitsBitmapHeader(int32_t size) {
  return static_cast<uint32_t>(size) <= 0xffff;
}

bool isMultiPage(int32_t formatCode) {
  return formatCode == FMT_ILBM_PACKED_CAT || formatCode == FMT_ILBM_RAW_CAT;
}

void deriveSizes(ImageDescriptor *image) {
  image->pixelRowBytes =
      static_cast<int32_t>(pixelRowBytesFor(image->width, image->bitsPerPixel));
  int64_t imageSize =
      imageSizeFor(image->width, image->height, image->bitsPerPixel);
  image->imageSize =
      fitsInt32(imageSize) ? static_cast<int32_t>(imageSize) : INT32_MAX;
  if (image->rowsPerStrip < 1) image->rowsPerStrip = 1;
}

int32_t send(SaveCall &call, uint32_t message, int32_t file, void *param) {
  return saveHandler(&call.image, message, file, param);
}

// Header, palette and body of one picture at the file's current position.
int32_t writePicture(SaveCall &call, int32_t file) {
  ImageDescriptor &image = call.image;
  PaletteParams palette{&image, call.palette};
  StripParams strip{&image, &call.buffers, 0};
  int32_t status = send(call, MSG_WRITE_HEADER, file, &image);
  if (status == STATUS_OK)
    status = send(call, MSG_WRITE_PALETTE, file, &palette);
  if (status == STATUS_OK)
    status = send(call, MSG_BEGIN_BODY_WRITE, file, &strip);
  const SaveRequest *request = call.request;
  for (int32_t row = 0; status == STATUS_OK && row < image.height;
       row += image.rowsPerStrip) {
    strip.endRow = row + image.rowsPerStrip;
    status =
        request->getRows(call.bitmap, call.rowContext, call.buffers.pixels, row,
                         image.rowsPerStrip, call.rowFlags, request->rowParam1,
                         request->rowParam2, call.palette);
    if (status == STATUS_OK && !call.buffers.pixels) status = STATUS_NO_MEMORY;
    if (status == STATUS_OK) status = send(call, MSG_WRITE_STRIP, file, &strip);
  }
  if (status == STATUS_OK)
    status = send(call, MSG_END_BODY_WRITE, file, &strip);
  return status;
}

// Open, write, place, fix the CAT size, close; on failure the target is put
// back as the snapshot found it, unless placement has settled it.
int32_t saveIntoFile(SaveCall &call) {
  int32_t file;
  TargetSnapshot snapshot;
  int32_t status = openSaveTarget(call.request, &call.image, &file, &snapshot);
  if (status != STATUS_OK) return status;
  int32_t pageStart = seekToEnd(file);
  status = pageStart < 0 ? STATUS_SEEK_FAILED : writePicture(call, file);
  bool settled = false;
  if (status == STATUS_OK && isMultiPage(call.image.formatCode)) {
    status =
        placeSavedPage(call.request, &call.image, file, pageStart, &settled);
    if (status == STATUS_OK && !settled)
      status = fixCatSize(&call.image, file, &call.image);
  }
  if (status != STATUS_OK && !settled) restoreSaveTarget(file, &snapshot);
  kernelClose(file);
  return status;
}

// beginRows, the file, endRows: endRows follows whenever beginRows was called.
int32_t saveWithHostRows(SaveCall &call) {
  SaveRequest *request = call.request;
  int32_t status = request->beginRows(
      call.bitmap, &call.rowContext, call.image.bitsPerPixel, &call.rowFlags,
      &call.buffers.pixels, call.image.rowsPerStrip, request->rowParam1,
      request->rowParam2, &call.palette);
  if (status == STATUS_OK) status = saveIntoFile(call);
  request->endRows(call.bitmap, &call.rowContext, &call.rowFlags,
                   &call.buffers.pixels, &call.palette);
  return status;
}

// Flags merged for good, the bitmap top row first for the duration.
int32_t saveRows(SaveCall &call) {
  call.request->flags |= call.image.saveFlags;
  call.rowFlags = call.request->flags;
  HostBitmap *bitmap = call.bitmap;
  int32_t savedOrientation = bitmap->orientation;
  bool turn = savedOrientation != call.image.orientation;
  if (turn)
    kernelSetOrientation(nullptr, bitmap, bitmap->bitmapTag,
                         call.image.orientation);
  int32_t status = saveWithHostRows(call);
  kernelFree(call.buffers.fileRow);
  if (turn)
    kernelSetOrientation(nullptr, bitmap, bitmap->bitmapTag, savedOrientation);
  return status;
}

int32_t describeAndSave(SaveCall &call) {
  DescribeParams describe{&call.image, call.request};
  int32_t status = send(call, MSG_DESCRIBE_BITMAP, 0, &describe);
  if (status != STATUS_OK) return status;
  deriveSizes(&call.image);
  call.buffers.fileRow =
      static_cast<uint8_t *>(kernelAlloc(call.image.fileRowBytes));
  if (!call.buffers.fileRow) return STATUS_NO_MEMORY;
  return saveRows(call);
}

}  // namespace

extern "C" ILBM_API int32_t ILBM_CALL fltSave(SaveRequest *request) {
  HostBitmap *bitmap = request->bitmap;
  if (!writableDepth(bitmap->bitsPerPixel) ||
      !writableDepth(request->bitsPerPixel))
    return STATUS_BAD_BITS;
  if (!fitsBitmapHeader(bitmap->width) || !fitsBitmapHeader(bitmap->height))
    return STATUS_TOO_LARGE;
  SaveCall call{request, bitmap, {}, {}, nullptr, 0, nullptr};
  if (!request->fileName) return STATUS_NO_FILE_NAME;

  int32_t status = send(call, MSG_SAVE_STATE_SIZE, 0, &call.image.stateSize);
  if (status != STATUS_OK) return status;
  if (call.image.stateSize != 0) {
    call.image.state = kernelAlloc(call.image.stateSize);
    if (!call.image.state) return STATUS_NO_MEMORY;
  }
  status = describeAndSave(call);
  kernelFree(call.image.state);
  return status;
}
