// Placeholders until the writer lands: the protocol's default answers.
#include "write/body_writer.h"
#include "write/header_writer.h"

// No argument is read and no file touched: the describe, header and strip steps refuse with
// STATUS_BAD_FORMAT, while the palette, begin and end steps answer STATUS_OK.
int32_t describeBitmap(const SaveRequest *, ImageDescriptor *) {
  return STATUS_BAD_FORMAT;
}
int32_t writeHeader(void *, int32_t, ImageDescriptor *) {
  return STATUS_BAD_FORMAT;
}
int32_t writePalette(void *, int32_t, ImageDescriptor *, const uint8_t *) {
  return STATUS_OK;
}
int32_t beginBodyWrite(void *, int32_t, ImageDescriptor *, uint8_t *,
                       uint8_t *) {
  return STATUS_OK;
}
int32_t writeStrip(void *, int32_t, ImageDescriptor *, uint8_t *, uint8_t *,
                   int32_t) {
  // Refuses whatever the row count, so unwritten pixels are not reported as saved.
  return STATUS_BAD_FORMAT;
}
int32_t endBodyWrite(void *, int32_t, ImageDescriptor *, uint8_t *, uint8_t *) {
  // Nothing to flush or patch, since beginBodyWrite above sets up no state.
  return STATUS_OK;
}
