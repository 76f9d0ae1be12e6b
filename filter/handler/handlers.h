// The two ILBM format handlers and the protocol's default answers.
#ifndef ILBMFILTER_HANDLER_HANDLERS_H
#define ILBMFILTER_HANDLER_HANDLERS_H

#include <cstdint>

#include "protocol/format_handler.h"

int32_t loadHandler(uint32_t message, int32_t file, void *param);
int32_t saveHandler(uint32_t message, int32_t file, void *param);
int32_t defaultHandler(uint32_t message, int32_t file, void *param);

#endif
