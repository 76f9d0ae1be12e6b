// A page decoded the way the loader and the web module show it, for the
// tests that hold the hosts to the same pixels (each of their programs
// loads through the loader of this build, from its test cache).
#ifndef ILBM_TESTS_HOSTS_HOST_DECODERS_H
#define ILBM_TESTS_HOSTS_HOST_DECODERS_H

#include <cstdint>
#include <ostream>
#include <string>

#include "support/iff_builder.h"

// A picture as the page's canvas holds it: width x height RGBA pixels.
struct Rgba {
  int32_t width = 0;
  int32_t height = 0;
  Bytes pixels;
  const uint8_t *at(int32_t x, int32_t y) const {
    return pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
  }
  bool operator==(const Rgba &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Rgba &picture);

// Page `page` through the web module's C interface (ilbm_decode_rgba);
// empty, with a test failure, when it refuses.
Rgba decodedByModule(const std::string &path, int32_t page = 1);
// What the loader gives for `path`, as RGBA (opaque when it has no
// alpha); empty, with a test failure, when it refuses.
Rgba decodedByLoader(const std::string &path);

#endif
