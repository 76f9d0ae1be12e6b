// A format handler: the one function a driver sends every message to, with
// the open file (0 when the message needs none) and the message's parameter
// record.
#ifndef ILBMFILTER_PROTOCOL_FORMAT_HANDLER_H
#define ILBMFILTER_PROTOCOL_FORMAT_HANDLER_H

#include <cstdint>

using FormatHandler = int32_t (*)(uint32_t message, int32_t file, void *param);

#endif
