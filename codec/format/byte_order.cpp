#include "format/byte_order.h"

void readBigEndianLongs(void *buffer, int32_t byteCount) {
  auto *bytes = static_cast<uint8_t *>(buffer);
  for (int32_t i = 0; i + 4 <= byteCount; i += 4) {
    uint8_t *w = bytes + i;
    uint8_t b0 = w[0], b1 = w[1];
    w[0] = w[3];
    w[1] = w[2];
    w[2] = b1;
    w[3] = b0;
  }
}
