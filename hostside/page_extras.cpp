// What a decoder takes from the page's own header beside the filter's rows.
#include "hostside/load_page.h"
#include "hostside/page_header.h"

PageExtras pageExtrasOf(const std::string &path, int32_t page, bool opaque) {
  PageExtras extras;
  std::optional<PageHeader> header = readPageHeader(path, page);
  if (!header || !header->hasBmhd) return extras;
  if (!opaque && header->masking == kMaskTransparentColour)
    extras.transparentIndex = header->transparentColour;
  if (hasNonSquarePixels(*header)) {
    extras.xAspect = header->xAspect;
    extras.yAspect = header->yAspect;
  }
  return extras;
}
