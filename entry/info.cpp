// fltInfo: describes one page of a file the host has opened, without
// decoding it, through the load handler's header stage.
#include <cstring>

#include "entry/info_record.h"
#include "entry/load_frame.h"
#include "handler/handlers.h"
#include "host/kernel_services.h"
#include "protocol/messages.h"
#include "protocol/sizes.h"

int32_t fillInfoRecord(ImageDescriptor *image, InfoRecord *info) {
  int64_t imageSize =
      imageSizeFor(image->width, image->height, image->bitsPerPixel);
  if (!fitsInt32(imageSize)) return STATUS_TOO_LARGE;
  image->imageSize = static_cast<int32_t>(imageSize);
  info->formatCode = image->formatCode;
  info->width = image->width;
  info->height = image->height;
  info->bitsPerPixel = image->bitsPerPixel;
  info->imageSize = image->imageSize;
  if (image->compressionName[0] != 0)
    std::memcpy(info->compressionName, image->compressionName,
                sizeof info->compressionName);
  info->orientation = image->orientation;
  info->colorOrder = image->colorOrder;
  info->pageNumber = image->pageNumber;
  info->pageCount = image->pageCount;
  return STATUS_OK;
}

extern "C" ILBM_API int32_t ILBM_CALL fltInfo(InfoRequest *request) {
  ImageDescriptor image{};
  kernelSeek(request->file, 0, KERNEL_SEEK_SET);
  int32_t status = startLoadCall(&image);
  if (status != STATUS_OK) return status;
  image.pageNumber = requestedPage(request->options);
  image.pageCount = 1;
  status = loadHandler(MSG_READ_HEADER, request->file, &image);
  if (status == STATUS_OK) status = fillInfoRecord(&image, request->info);
  finishLoadCall(&image, request->file, false);
  return status;
}
