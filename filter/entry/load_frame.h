// The frame fltInfo and fltLoad share around the load handler: the private
// state before the first format message, MSG_FINISH and its release after
// the last.
#ifndef ILBMFILTER_ENTRY_LOAD_FRAME_H
#define ILBMFILTER_ENTRY_LOAD_FRAME_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"
#include "protocol/image_descriptor.h"

// Sizes and allocates the load handler's state, then sends MSG_START.
// Anything but STATUS_OK means nothing is left to release.
int32_t startLoadCall(ImageDescriptor *image);
// Sends MSG_FINISH on file, closes the file when the call opened it, and
// releases the state.
void finishLoadCall(ImageDescriptor *image, int32_t file, bool closeFile);

// The page the host asks for; 0 means page 1.
int32_t requestedPage(const LoadOptions *options);

#endif
