// The two ILBM format handlers and the protocol's default answers.
#ifndef ILBMFILTER_HANDLER_HANDLERS_H
#define ILBMFILTER_HANDLER_HANDLERS_H

#include <cstdint>

using FormatHandler = int32_t (*)(void *context, uint32_t message, int32_t file,
                                  void *param);

int32_t loadHandler(void *context, uint32_t message, int32_t file, void *param);
int32_t saveHandler(void *context, uint32_t message, int32_t file, void *param);
int32_t defaultHandler(void *context, uint32_t message, int32_t file,
                       void *param);

#endif
