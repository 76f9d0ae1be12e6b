#include "pixbuf/load_error.h"

#include <cstdio>

#include "hostside/driver/page_info.h"
#include "hostside/driver/status_text.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/pages/kind_fallback.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

constexpr int32_t kFirstPage = 1;
constexpr size_t kIdBytes = 4;

std::string firstId(const std::string &path) {
  char id[kIdBytes] = {};
  FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return "";
  size_t n = std::fread(id, 1, sizeof id, file);
  std::fclose(file);
  return std::string(id, n);
}

// A file the filter would not take as ILBM: not IFF, another IFF kind, or
// an ILBM file whose chunks are damaged.
GdkPixbufError kindCode(const std::string &path) {
  std::string id = firstId(path);
  if (id == "LIST") return GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
  if (id != "FORM" && id != "CAT ") return GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
  std::string type = pictureType(path);
  if (!type.empty() && type != "ILBM")
    return GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
  return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
}

}  // namespace

GdkPixbufError loadErrorCode(const std::string &path) {
  // A kind the hosts' own reader takes (PBM, ACBM, ANIM, mask planes,
  // vertical coding) that failed is damaged, not unsupported.
  // Refused before any row, it may be of a size or a feature the reader
  // does not take.
  try {
    std::optional<KindPicture> kind = hostReaderPicture(path);
    if (kind) {
      checkKindLoadable(*kind);
      return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    }
  } catch (const KindRefusal &refusal) {
    switch (refusal.reason) {
      case KindRefusalReason::TooLarge:
        return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
      case KindRefusalReason::Unsupported:
        return GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
      case KindRefusalReason::Damaged:
        return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    }
  } catch (const HostError &) {
    return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  }
  PageInfo page;
  int32_t status;
  try {
    status = askFilter(path, kFirstPage, &page);
  } catch (const HostError &) {
    return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  }
  switch (status) {
    case STATUS_OK:
      // Described, so the failure came later: a coding the filter would
      // take for ByteRun1, or the rows themselves.
      return unsupportedCompressionText(path, kFirstPage).empty()
                 ? GDK_PIXBUF_ERROR_CORRUPT_IMAGE
                 : GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
    case STATUS_TOO_LARGE:
    case STATUS_NO_MEMORY:
    case STATUS_NO_SCRATCH:
      return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
    case STATUS_UNSUPPORTED:
      return GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
    case STATUS_BAD_FORMAT:
    case STATUS_READ_FAILED:
    case STATUS_NO_PAGES:
      return kindCode(path);
    default:
      return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
  }
}
