// fltSave: writes a host bitmap as one ILBM picture, in a file of its own or
// as a page of a multi-page "CAT " file.
//
// Order: checks; state size, state, describe; file-row buffer; flags merged
// into the request; the bitmap turned top row first; beginRows; open;
// header, palette, body (getRows and one strip per row), end of body; page
// placement and CAT size, or a single picture moved to the front of an
// existing file; everything written back; close; endRows; row order back;
// free.
//
// A save that fails once it has begun to change the target puts the target
// back: the file is cut to its former length and an existing CAT file gets
// its size field back. Placement that moves the page finishes the file
// itself (it writes the CAT size before it moves anything). The steps that
// cannot be undone, each the last one of its save, are the removal of a
// replaced page, which overwrites that page in place, and the move of a
// single picture over the old bytes of its file.
#include "format/format_codes.h"
#include "handler/handlers.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "pages/block_mover.h"
#include "pages/cat_size.h"
#include "pages/page_placement.h"
#include "pages/save_target.h"
#include "protocol/messages.h"
#include "protocol/sizes.h"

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

void deriveSizes(ImageDescriptor *image) {
  image->pixelRowBytes =
      static_cast<int32_t>(pixelRowBytesFor(image->width, image->bitsPerPixel));
  int64_t imageSize =
      imageSizeFor(image->width, image->height, image->bitsPerPixel);
  // imageSize is an int32: a larger bitmap carries the limit.
  image->imageSize = imageSize <= ILBM_MAX_IMAGE_SIZE
                         ? static_cast<int32_t>(imageSize)
                         : ILBM_MAX_IMAGE_SIZE;
  if (image->rowsPerStrip < 1) image->rowsPerStrip = 1;
}

int32_t send(uint32_t message, int32_t file, void *param) {
  return saveHandler(message, file, param);
}

// Header, palette and body of one picture at the file's current position.
int32_t writePicture(SaveCall &call, int32_t file) {
  ImageDescriptor &image = call.image;
  PaletteParams palette{&image, call.palette, nullptr, 0};
  StripParams strip{&image, &call.buffers, 0};
  int32_t status = send(MSG_WRITE_HEADER, file, &image);
  if (status == STATUS_OK) status = send(MSG_WRITE_PALETTE, file, &palette);
  if (status == STATUS_OK) status = send(MSG_BEGIN_BODY_WRITE, file, &strip);
  const SaveRequest *request = call.request;
  for (int32_t row = 0; status == STATUS_OK && row < image.height;
       row += image.rowsPerStrip) {
    strip.endRow = row + image.rowsPerStrip;
    status =
        request->getRows(call.bitmap, call.rowContext, call.buffers.pixels, row,
                         image.rowsPerStrip, call.rowFlags, request->rowParam1,
                         request->rowParam2, call.palette);
    if (status == STATUS_OK && !call.buffers.pixels) status = STATUS_NO_MEMORY;
    if (status == STATUS_OK) status = send(MSG_WRITE_STRIP, file, &strip);
  }
  if (status == STATUS_OK) status = send(MSG_END_BODY_WRITE, file, &strip);
  return status;
}

// A single picture saved after the bytes of an existing file is moved to
// the front once it is complete and written back, and the file cut after
// it: the last step, settled once it has changed a byte.
int32_t moveToFront(int32_t file, int32_t pictureStart, bool *settled) {
  int32_t status = writeBackAll(file);
  if (status != STATUS_OK) return status;
  bool changed;
  status = moveFileBlock(file, pictureStart, 0, &changed);
  if (changed) *settled = true;
  return status;
}

// Writes the picture at the end of the file and finishes the file: places a
// page and fixes the CAT size, or moves a single picture to the front.
// Unless that settled the file, everything is then written back, so that a
// failure beneath the kernel's buffer is known while it can be undone.
int32_t writeIntoTarget(SaveCall &call, int32_t file,
                        const TargetSnapshot &snapshot, bool *settled) {
  int32_t pageStart = seekToEnd(file);
  int32_t status =
      pageStart < 0 ? STATUS_SEEK_FAILED : writePicture(call, file);
  if (status == STATUS_OK && isCatFormat(call.image.formatCode)) {
    status =
        placeSavedPage(call.request, file, pageStart, snapshot.pages, settled);
    if (status == STATUS_OK && !*settled) status = fixCatSize(file);
  } else if (status == STATUS_OK && snapshot.length > 0) {
    status = moveToFront(file, pageStart, settled);
  }
  if (status == STATUS_OK && !*settled) status = writeBackAll(file);
  return status;
}

// Open, write, finish, close; on failure the target is put back as the
// snapshot found it, unless the file is settled. The close's answer is not
// read: kernels answer it as they choose, and by then everything has been
// written back and checked.
int32_t saveIntoFile(SaveCall &call) {
  int32_t file;
  TargetSnapshot snapshot;
  int32_t status = openSaveTarget(call.request, &file, &snapshot);
  if (status != STATUS_OK) return status;
  bool settled = false;
  status = writeIntoTarget(call, file, snapshot, &settled);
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
  int32_t status = send(MSG_DESCRIBE_BITMAP, 0, &describe);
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
  if (!isWritableDepth(bitmap->bitsPerPixel) ||
      !isWritableDepth(request->bitsPerPixel))
    return STATUS_BAD_BITS;
  if (!isWritableSide(bitmap->width) || !isWritableSide(bitmap->height))
    return STATUS_TOO_LARGE;
  SaveCall call{request, bitmap, {}, {}, nullptr, 0, nullptr};
  if (!request->fileName) return STATUS_NO_FILE_NAME;

  int32_t status = send(MSG_SAVE_STATE_SIZE, 0, &call.image.stateSize);
  if (status != STATUS_OK) return status;
  if (call.image.stateSize != 0) {
    call.image.state = kernelAlloc(call.image.stateSize);
    if (!call.image.state) return STATUS_NO_MEMORY;
  }
  status = describeAndSave(call);
  kernelFree(call.image.state);
  return status;
}
