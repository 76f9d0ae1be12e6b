#include "entry/load_frame.h"

#include "handler/handlers.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/messages.h"

int32_t startLoadCall(ImageDescriptor *image) {
  int32_t status = loadHandler(MSG_LOAD_STATE_SIZE, 0, &image->stateSize);
  if (status != STATUS_OK) return status;
  if (image->stateSize > 0) {
    image->state = kernelAlloc(image->stateSize);
    if (!image->state) return STATUS_NO_MEMORY;
  }
  loadHandler(MSG_START, 0, image);
  return STATUS_OK;
}

void finishLoadCall(ImageDescriptor *image, int32_t file, bool closeFile) {
  loadHandler(MSG_FINISH, file, image);
  if (closeFile) kernelClose(file);
  kernelFree(image->state);
  image->state = nullptr;
}

int32_t requestedPage(const LoadOptions *options) {
  return options->pageNumber == 0 ? 1 : options->pageNumber;
}
