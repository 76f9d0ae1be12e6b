#include "pixbuf/load_error.h"

#include <algorithm>

namespace {

// The "FORM" types that hold a picture, read or refused: every other type
// of printable characters is some other kind of IFF file. An unprintable
// one is a damaged file.
bool holdsNoPicture(const IffFile *file) {
  static const char *const kPictureTypes[] = {"ILBM", "PBM ", "ACBM", "ANIM",
                                              "RGBN", "RGB8", "DEEP"};
  if (!file || fileMagic(*file) != "FORM") return false;
  std::string type = pictureType(*file);
  if (type.size() != 4 || !std::all_of(type.begin(), type.end(), [](char c) {
        return c >= ' ' && c <= '~';
      }))
    return false;
  return std::none_of(std::begin(kPictureTypes), std::end(kPictureTypes),
                      [&type](const char *picture) { return type == picture; });
}

}  // namespace

GdkPixbufError loadErrorCode(ErrorKind kind, const IffFile *file) {
  switch (kind) {
    case ErrorKind::NotIff:
      return GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
    case ErrorKind::Unsupported:
      return holdsNoPicture(file) ? GDK_PIXBUF_ERROR_UNKNOWN_TYPE
                                  : GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
    case ErrorKind::TooLarge:
      return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
    case ErrorKind::Damaged:
      return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    case ErrorKind::Failed:
      break;
  }
  return GDK_PIXBUF_ERROR_FAILED;
}
