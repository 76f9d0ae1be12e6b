// Placeholders until the writer lands.
#include "ilbmfilter/ilbmfilter.h"

extern "C" {
ILBM_API int32_t ILBM_CALL fltSave(SaveRequest *) { return STATUS_BAD_FORMAT; }
ILBM_API int32_t ILBM_CALL fltDeletePage(DeletePageRequest *) {
  return STATUS_BAD_FORMAT;
}
}
