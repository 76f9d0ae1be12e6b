// Placeholders until the reader lands.
#include "ilbmfilter/ilbmfilter.h"

extern "C" {
ILBM_API int32_t ILBM_CALL fltInfo(InfoRequest *) { return STATUS_BAD_FORMAT; }
ILBM_API int32_t ILBM_CALL fltLoad(LoadRequest *) { return STATUS_BAD_FORMAT; }
}
