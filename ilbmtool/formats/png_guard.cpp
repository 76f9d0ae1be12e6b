// libpng's error and warning hooks.
#include "ilbmtool/formats/png_guard.h"

void pngErrorHandler(png_structp png, png_const_charp message) {
  auto *text = static_cast<std::string *>(png_get_error_ptr(png));
  if (text) *text = message ? message : "PNG error";
  png_longjmp(png, 1);
}

void pngWarningHandler(png_structp, png_const_charp) {}
