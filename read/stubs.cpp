// Placeholders until the reader lands: the protocol's default answers.
#include "handler/handlers.h"
#include "handler/messages.h"
#include "read/body.h"
#include "read/container.h"
#include "read/header_scan.h"
#include "read/palette.h"

// Refuses in both probeContainer and scanIlbmHeader with STATUS_BAD_FORMAT, leaving the image
// descriptor untouched. beginBodyRead and endBodyRead succeed without allocating or filling
// anything, while decodeBodyRow refuses each row, so no pixels come out.
int32_t probeContainer(void *, int32_t, ImageDescriptor *) {
  return STATUS_BAD_FORMAT;
}
int32_t scanIlbmHeader(int32_t, ImageDescriptor *) { return STATUS_BAD_FORMAT; }
int32_t readPalette(void *context, int32_t file, ImageDescriptor *image) {
  // params lives on this stack frame, so it is valid only until defaultHandler returns.
  PaletteParams params{image, nullptr};
  return defaultHandler(context, MSG_READ_PALETTE, file, &params);
}
int32_t beginBodyRead(void *, int32_t, ImageDescriptor *, uint8_t *,
                      uint8_t *) {
  return STATUS_OK;
}
int32_t endBodyRead(void *, int32_t, ImageDescriptor *, uint8_t *, uint8_t *) {
  return STATUS_OK;
}
int32_t decodeBodyRow(void *, int32_t, ImageDescriptor *, uint8_t *, uint8_t *,
                      int32_t) {
  return STATUS_BAD_FORMAT;
}
