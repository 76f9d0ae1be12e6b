#include "handler/handlers.h"
#include "protocol/messages.h"
#include "read/body.h"
#include "read/body_tables.h"
#include "read/container.h"
#include "read/palette.h"
#include "read/read_state.h"

int32_t loadHandler(uint32_t message, int32_t file, void *param) {
  switch (message) {
    case MSG_LOAD_STATE_SIZE:
      *static_cast<int32_t *>(param) = sizeof(IlbmReadState);
      return STATUS_OK;
    case MSG_READ_HEADER:
      return probeContainer(file, static_cast<ImageDescriptor *>(param));
    case MSG_READ_STRIP: {
      auto *strip = static_cast<StripParams *>(param);
      return decodeBodyRow(file, strip->image, strip->buffers->pixels,
                           strip->buffers->fileRow);
    }
    case MSG_READ_PALETTE: {
      auto *palette = static_cast<PaletteParams *>(param);
      int32_t status = readPalette(file, palette->image);
      const auto *state =
          static_cast<const IlbmReadState *>(palette->image->state);
      if (status == STATUS_OK) {
        palette->entries = state->palette;
        palette->entryCount = state->paletteCount;
      }
      return status;
    }
    case MSG_BEGIN_BODY_READ: {
      auto *strip = static_cast<StripParams *>(param);
      return beginBodyRead(strip->image, strip->buffers->pixels,
                           strip->buffers->fileRow);
    }
    case MSG_END_BODY_READ: {
      return endBodyRead(static_cast<StripParams *>(param)->image);
    }
    case MSG_FINISH: {
      auto *state = static_cast<IlbmReadState *>(
          static_cast<ImageDescriptor *>(param)->state);
      if (state) releasePalette(state);
      return STATUS_OK;
    }
    default:
      return defaultHandler(message, file, param);
  }
}
