// fltInfo: describes one page of a file the host has opened, without
// decoding it, through the load handler's header stage.
#include <cstring>

#include "entry/info_record.h"
#include "entry/load_frame.h"
#include "handler/handlers.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/messages.h"

void fillInfoRecord(const ImageDescriptor *image, InfoRecord *info) {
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
}

extern "C" ILBM_API int32_t ILBM_CALL fltInfo(InfoRequest *request) {
  ImageDescriptor image{};
  kernelSeek(request->file, 0, KERNEL_SEEK_SET);
  int32_t status = startLoadCall(&image);
  if (status != STATUS_OK) return status;
  image.pageNumber = requestedPage(request->options);
  image.pageCount = 1;
  status = loadHandler(MSG_READ_HEADER, request->file, &image);
  if (status == STATUS_OK) fillInfoRecord(&image, request->info);
  finishLoadCall(&image, request->file, false);
  return status;
}
