// libpng reports errors by longjmp; these helpers turn that into HostError
// without letting a longjmp cross a C++ frame that owns anything.
#ifndef ILBMTOOL_FORMATS_PNG_GUARD_H
#define ILBMTOOL_FORMATS_PNG_GUARD_H

#include <png.h>

#include <csetjmp>
#include <string>

// Error and warning handlers: the error message is kept in a std::string
// reached through the error pointer, then libpng longjmps back.
inline void pngErrorHandler(png_structp png, png_const_charp message) {
  auto *text = static_cast<std::string *>(png_get_error_ptr(png));
  if (text) *text = message ? message : "PNG error";
  png_longjmp(png, 1);
}
inline void pngWarningHandler(png_structp, png_const_charp) {}

// Runs `step` (a lambda that only calls libpng) under a setjmp. Returns
// false when libpng reported an error.
template <class Step>
bool pngGuarded(png_structp png, Step step) {
  if (setjmp(png_jmpbuf(png))) return false;
  step();
  return true;
}

#endif
