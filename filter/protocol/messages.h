// The numbered messages a driver sends to a format handler, and their
// parameter records.
#ifndef ILBMFILTER_PROTOCOL_MESSAGES_H
#define ILBMFILTER_PROTOCOL_MESSAGES_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "protocol/image_descriptor.h"

enum : uint32_t {
  MSG_LOAD_STATE_SIZE = 1,
  MSG_SAVE_STATE_SIZE = 2,
  MSG_READ_HEADER = 3,
  MSG_DESCRIBE_BITMAP = 4,
  MSG_WRITE_HEADER = 5,
  MSG_READ_STRIP = 6,
  MSG_WRITE_STRIP = 7,
  MSG_READ_PALETTE = 8,
  MSG_WRITE_PALETTE = 9,
  MSG_QUERY_ONE = 10,  // answered by storing 1; no driver sends it
  MSG_FINISH = 11,
  MSG_START = 13,
  MSG_BEGIN_BODY_READ = 15,
  MSG_END_BODY_READ = 16,
  MSG_BEGIN_BODY_WRITE = 17,
  MSG_END_BODY_WRITE = 18,
};

struct PaletteParams {
  ImageDescriptor *image;
  // On save: the host's palette block (8 bytes, then entries).
  uint8_t *palette;
  // On load: the colours for the bitmap (none for deeper pictures), the
  // handler's until MSG_FINISH.
  const PaletteEntry *entries;
  int32_t entryCount;
};

struct DescribeParams {
  ImageDescriptor *image;
  SaveRequest *request;
};

struct StripBuffers {
  uint8_t *pixels;   // one strip of pixel rows, pixelRowBytes each
  uint8_t *fileRow;  // one stored BODY row, fileRowBytes
};

struct StripParams {
  ImageDescriptor *image;
  StripBuffers *buffers;
  int32_t endRow;  // one past the strip's last row; 0 before the first strip
};

#endif
