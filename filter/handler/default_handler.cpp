#include "handler/handlers.h"
#include "protocol/messages.h"

int32_t defaultHandler(uint32_t message, int32_t, void *param) {
  switch (message) {
    case MSG_READ_HEADER:
    case MSG_DESCRIBE_BITMAP:
    case MSG_WRITE_HEADER:
    case MSG_READ_STRIP:
    case MSG_WRITE_STRIP:
      // A handler that does not read or write this refuses it.
      return STATUS_BAD_FORMAT;
    case MSG_READ_PALETTE: {
      // Deep pixels carry their own colour; shallow ones need a palette.
      auto *params = static_cast<PaletteParams *>(param);
      if (params->image->bitsPerPixel > 8) {
        params->palette = nullptr;
        return STATUS_OK;
      }
      return STATUS_BAD_FORMAT;
    }
    case MSG_QUERY_ONE:
      *static_cast<int32_t *>(param) = 1;
      return STATUS_OK;
    default:
      return STATUS_OK;
  }
}
