#include "host_decoders.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "wasm/page_api.h"

namespace {

// Every program of these tests loads pictures through the loader of this
// build, from the test cache.
struct LoaderEnvironment : testing::Environment {
  void SetUp() override {
    setenv("GDK_PIXBUF_MODULE_FILE", PIXBUF_TEST_LOADER_CACHE, 1);
  }
};
const testing::Environment *const kEnvironment =
    testing::AddGlobalTestEnvironment(new LoaderEnvironment);

}  // namespace

std::ostream &operator<<(std::ostream &out, const Rgba &picture) {
  return out << picture.width << " x " << picture.height << " ("
             << picture.pixels.size() << " bytes)";
}

Rgba decodedByModule(const std::string &path, int32_t page) {
  int32_t size[2] = {0, 0};
  uint8_t *pixels = ilbm_decode_rgba(path.c_str(), page, size);
  EXPECT_NE(pixels, nullptr) << ilbm_last_error();
  if (!pixels) return {};
  Rgba picture{size[0], size[1],
               Bytes(pixels, pixels + size_t(size[0]) * size_t(size[1]) * 4)};
  ilbm_free(pixels);
  return picture;
}

Rgba decodedByLoader(const std::string &path) {
  GError *error = nullptr;
  GdkPixbuf *loaded = gdk_pixbuf_new_from_file(path.c_str(), &error);
  EXPECT_TRUE(loaded) << (error ? error->message : "");
  g_clear_error(&error);
  if (!loaded) return {};
  GdkPixbuf *rgba = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
  Rgba picture{gdk_pixbuf_get_width(rgba), gdk_pixbuf_get_height(rgba), {}};
  for (int32_t y = 0; y < picture.height; ++y) {
    const guchar *row = gdk_pixbuf_read_pixels(rgba) +
                        size_t(y) * size_t(gdk_pixbuf_get_rowstride(rgba));
    picture.pixels.insert(picture.pixels.end(), row,
                          row + size_t(picture.width) * 4);
  }
  g_object_unref(rgba);
  g_object_unref(loaded);
  return picture;
}
