// Copying a described page into the host's InfoRecord.
#ifndef ILBMFILTER_ENTRY_INFO_RECORD_H
#define ILBMFILTER_ENTRY_INFO_RECORD_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "protocol/image_descriptor.h"

// Stores imageSize in the descriptor and fills info from it. The host's
// compressionName stays when the descriptor's text is empty. Writes nothing
// and answers STATUS_TOO_LARGE when the picture's size does not fit an int32.
int32_t fillInfoRecord(ImageDescriptor *image, InfoRecord *info);

#endif
