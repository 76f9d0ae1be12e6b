// Placeholders until the reader and the writer land.
#include "ilbmfilter/ilbmfilter.h"

extern "C" {
ILBM_API int32_t ILBM_CALL fltInfo(InfoRequest *) { return STATUS_BAD_FORMAT; }
ILBM_API int32_t ILBM_CALL fltLoad(LoadRequest *) { return STATUS_BAD_FORMAT; }
ILBM_API int32_t ILBM_CALL fltSave(SaveRequest *) { return STATUS_BAD_FORMAT; }
ILBM_API int32_t ILBM_CALL fltDeletePage(DeletePageRequest *) {
  return STATUS_BAD_FORMAT;
}
}
