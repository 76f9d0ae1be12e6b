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
#include "handler/handlers.h"
#include "handler/messages.h"
#include "handler/sizes.h"
#include "host/kernel_services.h"
#include "pages/block_mover.h"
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

// A single picture saved after the bytes of an existing file is moved to
// the front once it is complete and written back, and the file cut after
// it: the last step, settled once it has changed a byte.
int32_t moveToFront(int32_t file, int32_t pictureStart, bool *settled) {
  int32_t status = writeBackAll(file);
  if (status != STATUS_OK) return status;
  bool changed;
  status = moveFileBlock(nullptr, file, pictureStart, 0, &changed);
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
  if (status == STATUS_OK && isMultiPage(call.image.formatCode)) {
    status =
        placeSavedPage(call.request, &call.image, file, pageStart, settled);
    if (status == STATUS_OK && !*settled)
      status = fixCatSize(&call.image, file, &call.image);
  } else if (status == STATUS_OK && snapshot.length > 0) {
    status = moveToFront(file, pageStart, settled);
  }
  if (status == STATUS_OK && !*settled) status = writeBackAll(file);
  return status;
}

// Open, write, finish, close; on failure the target is put back as the
// snapshot found it, unless the file is settled. A failed close may have
// lost what the kernel still held, so then the file is opened again by name
// and put back.
int32_t saveIntoFile(SaveCall &call) {
  int32_t file;
  TargetSnapshot snapshot;
  int32_t status = openSaveTarget(call.request, &call.image, &file, &snapshot);
  if (status != STATUS_OK) return status;
  bool settled = false;
  status = writeIntoTarget(call, file, snapshot, &settled);
  if (status != STATUS_OK && !settled) restoreSaveTarget(file, &snapshot);
  int32_t closed = closeWritten(file);
  if (closed != STATUS_OK && !settled)
    restoreSaveTargetByName(call.request->fileName, &snapshot);
  return status != STATUS_OK ? status : closed;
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
