#include "pages/save_target.h"

#include <cstring>

#include "host/kernel_services.h"
#include "pages/cat_header.h"
#include "pages/page_locator.h"
#include "write/file_io.h"

namespace {

int32_t openSinglePicture(const SaveRequest *request, int32_t *file,
                          TargetSnapshot *snapshot) {
  *file = kernelOpen(request->fileName, KERNEL_OPEN_CREATE,
                     KERNEL_PERMISSION_WRITE);
  if (*file == -1) return STATUS_CREATE_FAILED;
  snapshot->length = seekToEnd(*file);
  if (snapshot->length >= 0) return STATUS_OK;
  kernelClose(*file);
  return STATUS_SEEK_FAILED;
}

int32_t startNewCat(const SaveRequest *request, ImageDescriptor *image,
                    int32_t file) {
  int32_t status = writeCatHeader(request, file, image);
  if (status != STATUS_OK) cutFileAt(file, 0);
  return status;
}

// A CAT file of odd length lacks the pad byte after its last chunk: it is
// added now, so that the new page starts at an even position, as every
// chunk must.
int32_t padToEven(int32_t file, int32_t length) {
  int32_t status = writePadByteAt(file, length);
  if (status != STATUS_OK) cutFileAt(file, length);
  return status;
}

}  // namespace

int32_t openCatTarget(const SaveRequest *request, ImageDescriptor *image,
                      int32_t *file, TargetSnapshot *snapshot) {
  *snapshot = TargetSnapshot{};
  *file = kernelOpen(request->fileName, KERNEL_OPEN_UPDATE,
                     KERNEL_PERMISSION_WRITE);
  int32_t status;
  if (*file == -1) {
    *file = kernelOpen(request->fileName, KERNEL_OPEN_CREATE,
                       KERNEL_PERMISSION_WRITE);
    if (*file == -1) return STATUS_CREATE_FAILED;
    status = startNewCat(request, image, *file);
  } else {
    int32_t length = seekToEnd(*file);
    uint8_t header[kCatHeaderBytes];
    if (length < 0)
      status = STATUS_SEEK_FAILED;
    else if (length == 0)
      status = startNewCat(request, image, *file);
    else
      status = readCatHeader(*file, length, header);
    if (status == STATUS_OK && length > 0)
      status = checkChunksFillFile(*file, length);
    if (status == STATUS_OK && length > 0) {
      snapshot->length = length;
      snapshot->hasCatSize = 1;
      std::memcpy(snapshot->catSize, header + 4, 4);
      if (length % 2 != 0) status = padToEven(*file, length);
    }
  }
  if (status != STATUS_OK) kernelClose(*file);
  return status;
}

int32_t openSaveTarget(const SaveRequest *request, ImageDescriptor *image,
                       int32_t *file, TargetSnapshot *snapshot) {
  *snapshot = TargetSnapshot{};
  switch (image->formatCode) {
    case FMT_ILBM_PACKED:
    case FMT_ILBM_RAW:
      return openSinglePicture(request, file, snapshot);
    case FMT_ILBM_PACKED_CAT:
    case FMT_ILBM_RAW_CAT:
      return openCatTarget(request, image, file, snapshot);
    default:
      return STATUS_UNSUPPORTED;
  }
}

void restoreSaveTarget(int32_t file, const TargetSnapshot *snapshot) {
  cutFileAt(file, snapshot->length);
  if (!snapshot->hasCatSize || seekTo(file, 4) != STATUS_OK) return;
  writeExactly(file, snapshot->catSize, 4);
}

void restoreSaveTargetByName(const char *fileName,
                             const TargetSnapshot *snapshot) {
  int32_t file =
      kernelOpen(fileName, KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  if (file == -1) return;
  restoreSaveTarget(file, snapshot);
  kernelClose(file);
}
