#include "handler/handlers.h"
#include "protocol/messages.h"
#include "write/body_writer.h"
#include "write/header_writer.h"
#include "write/write_state.h"

int32_t saveHandler(uint32_t message, int32_t file, void *param) {
  switch (message) {
    case MSG_SAVE_STATE_SIZE:
      *static_cast<int32_t *>(param) = sizeof(IlbmWriteState);
      return STATUS_OK;
    case MSG_DESCRIBE_BITMAP: {
      auto *describe = static_cast<DescribeParams *>(param);
      return describeBitmap(describe->request, describe->image);
    }
    case MSG_WRITE_HEADER:
      return writeHeader(file, static_cast<ImageDescriptor *>(param));
    case MSG_WRITE_STRIP: {
      auto *strip = static_cast<StripParams *>(param);
      return writeStrip(file, strip->image, strip->buffers->pixels,
                        strip->buffers->fileRow);
    }
    case MSG_WRITE_PALETTE: {
      auto *palette = static_cast<PaletteParams *>(param);
      return writePalette(file, palette->image, palette->palette);
    }
    case MSG_BEGIN_BODY_WRITE: {
      return beginBodyWrite(file, static_cast<StripParams *>(param)->image);
    }
    case MSG_END_BODY_WRITE: {
      return endBodyWrite(file, static_cast<StripParams *>(param)->image);
    }
    default:
      return defaultHandler(message, file, param);
  }
}
