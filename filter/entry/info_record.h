// Copying a described page into the host's InfoRecord.
#ifndef ILBMFILTER_ENTRY_INFO_RECORD_H
#define ILBMFILTER_ENTRY_INFO_RECORD_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "protocol/image_descriptor.h"

// Fills info from a descriptor the load handler's header stage filled. The
// host's compressionName stays when the descriptor's text is empty.
void fillInfoRecord(const ImageDescriptor *image, InfoRecord *info);

#endif
