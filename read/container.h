// The IFF container probe: lone "FORM" or multi-page "CAT ", page selection.
#ifndef ILBMFILTER_READ_CONTAINER_H
#define ILBMFILTER_READ_CONTAINER_H

#include <cstdint>

#include "protocol/image_descriptor.h"

// What nextContainerChunk found; failures are negative statuses.
enum : int32_t {
  CHUNK_ILBM_FORM = 1,    // a "FORM" of type "ILBM": one page
  CHUNK_NOT_FORM = 2,     // any other id
  CHUNK_OTHER_FORM = 3,   // a "FORM" of another type
  CHUNK_END_OF_FILE = 4,  // the read found no more bytes
};

// Describes the requested page (image->pageNumber, 1-based) of the file and
// sets pageNumber, pageCount and formatCode.
int32_t probeContainer(int32_t file, ImageDescriptor *image);

// Reads the 12-byte group header at the current position and classifies it.
// chunkSkip receives the distance from the end of those 12 bytes to the next
// chunk (negative for chunks of fewer than 4 data bytes).
int32_t nextContainerChunk(int32_t file, int32_t *chunkSkip);

#endif
