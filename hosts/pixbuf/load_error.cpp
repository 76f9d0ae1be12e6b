#include "pixbuf/load_error.h"

GdkPixbufError loadErrorCode(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotIff:
      return GDK_PIXBUF_ERROR_UNKNOWN_TYPE;
    case ErrorKind::Unsupported:
      return GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION;
    case ErrorKind::TooLarge:
      return GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY;
    case ErrorKind::Damaged:
      return GDK_PIXBUF_ERROR_CORRUPT_IMAGE;
    case ErrorKind::Failed:
      break;
  }
  return GDK_PIXBUF_ERROR_FAILED;
}
