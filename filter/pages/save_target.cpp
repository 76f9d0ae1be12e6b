#include "pages/save_target.h"

#include <cstring>

#include "format/format_codes.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "pages/cat_header.h"
#include "pages/page_locator.h"

namespace {

// An existing file is opened for update, which keeps its bytes; only a
// missing one is created. (Whether an open that may create empties an
// existing file is each kernel's choice: the old picture must survive until
// the new one is complete.) *created tells which; -1 when neither opened.
int32_t openOrCreate(const char *fileName, bool *created) {
  int32_t file =
      kernelOpen(fileName, KERNEL_OPEN_UPDATE, KERNEL_PERMISSION_WRITE);
  *created = file == -1;
  if (*created)
    file = kernelOpen(fileName, KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  return file;
}

int32_t openSinglePicture(const SaveRequest *request, int32_t *file,
                          TargetSnapshot *snapshot) {
  bool created;
  *file = openOrCreate(request->fileName, &created);
  if (*file == -1) return STATUS_CREATE_FAILED;
  snapshot->length = seekToEnd(*file);
  if (snapshot->length >= 0) return STATUS_OK;
  kernelClose(*file);
  return STATUS_SEEK_FAILED;
}

// The page a placement will ask for; with no options nothing is placed.
int32_t placementPage(const SaveRequest *request) {
  return request->options ? request->options->pageNumber : 0;
}

int32_t startNewCat(int32_t file) {
  int32_t status = writeCatHeader(file);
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

int32_t openCatTarget(const SaveRequest *request, int32_t *file,
                      TargetSnapshot *snapshot) {
  *snapshot = TargetSnapshot{};
  bool created;
  *file = openOrCreate(request->fileName, &created);
  if (*file == -1) return STATUS_CREATE_FAILED;
  int32_t status;
  if (created) {
    status = startNewCat(*file);
  } else {
    int32_t length = seekToEnd(*file);
    uint8_t header[kCatHeaderBytes];
    if (length < 0)
      status = STATUS_SEEK_FAILED;
    else if (length == 0)
      status = startNewCat(*file);
    else
      status = readCatHeader(*file, length, header);
    if (status == STATUS_OK && length > 0)
      status = walkPages(*file, length, placementPage(request),
                         PageWalk::FILLING_THE_FILE, &snapshot->pages);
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

int32_t openSaveTarget(const SaveRequest *request, int32_t *file,
                       TargetSnapshot *snapshot) {
  *snapshot = TargetSnapshot{};
  if (!isSaveFormat(request->formatCode)) return STATUS_UNSUPPORTED;
  if (isCatFormat(request->formatCode))
    return openCatTarget(request, file, snapshot);
  return openSinglePicture(request, file, snapshot);
}

void restoreSaveTarget(int32_t file, const TargetSnapshot *snapshot) {
  cutFileAt(file, snapshot->length);
  if (!snapshot->hasCatSize || seekTo(file, 4) != STATUS_OK) return;
  writeExactly(file, snapshot->catSize, 4);
}
