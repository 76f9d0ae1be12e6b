// The loader against huge inputs, through gdk-pixbuf: a size asked for is
// what the loader makes, each pixel the mean of the box it covers; a
// pixbuf beyond what the loader holds is refused; bytes after the picture
// are not kept, however many; a small file that codes huge planes is
// thumbnailed without them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>

#include "loader_host.h"
#include "support/iff_kinds.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"

namespace {

Loaded loadAtSize(const std::string &file, int width, int height) {
  GError *error = nullptr;
  Loaded result;
  result.pixbuf.reset(gdk_pixbuf_new_from_file_at_scale(file.c_str(), width,
                                                        height, FALSE, &error));
  if (!result.pixbuf) {
    result.error = error->message;
    g_clear_error(&error);
  }
  return result;
}

// The box of the smaller side's pixel `i`: the first and one past the last
// pixel of `from` whose share i * from / to .. (i + 1) * from / to holds.
std::pair<int, int> boxOf(int i, int from, int to) {
  auto first = [&](int j) {
    return static_cast<int>((int64_t{j} * from + to - 1) / to);
  };
  return {first(i), first(i + 1)};
}

// `full` shrunk to width x height: each pixel the mean of its box,
// colours weighted by alpha.
PixbufPtr boxMeans(const GdkPixbuf *full, int width, int height) {
  int channels = gdk_pixbuf_get_n_channels(full);
  bool alpha = gdk_pixbuf_get_has_alpha(full);
  PixbufPtr out(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
  int fromWidth = gdk_pixbuf_get_width(full);
  int fromHeight = gdk_pixbuf_get_height(full);
  const guchar *in = gdk_pixbuf_read_pixels(full);
  int inStride = gdk_pixbuf_get_rowstride(full);
  for (int y = 0; y < height; ++y) {
    auto [top, bottom] = boxOf(y, fromHeight, height);
    for (int x = 0; x < width; ++x) {
      auto [left, right] = boxOf(x, fromWidth, width);
      double sums[4] = {}, weight = 0;
      for (int sy = top; sy < bottom; ++sy)
        for (int sx = left; sx < right; ++sx) {
          const guchar *p = in + sy * inStride + sx * channels;
          double a = alpha ? p[3] : 1;
          for (int c = 0; c < 3; ++c) sums[c] += p[c] * a;
          sums[3] += a;
          weight += 1;
        }
      guchar *o = gdk_pixbuf_get_pixels(out.get()) +
                  y * gdk_pixbuf_get_rowstride(out.get()) + x * channels;
      for (int c = 0; c < 3; ++c)
        o[c] = sums[3] > 0
                   ? static_cast<guchar>(std::floor(sums[c] / sums[3] + 0.5))
                   : 0;
      if (alpha) o[3] = static_cast<guchar>(std::floor(sums[3] / weight + 0.5));
    }
  }
  return out;
}

// 203 x 61 with a transparent colour: odd sides, so boxes differ in size,
// and alpha, so colours are weighted.
Bytes transparentPicture() {
  constexpr uint16_t kWidth = 203, kHeight = 61;
  BmhdFields fields = pictureFields(kWidth, kHeight, 3, 1, 2);
  fields.transparentColour = 5;
  Bytes body;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::vector<uint32_t> pixels;
    for (uint32_t x = 0; x < kWidth; ++x) pixels.push_back((x / 3 + y * x) % 8);
    Bytes row = packByteRun1(planarRow(pixels, 3));
    body.insert(body.end(), row.begin(), row.end());
  }
  return ilbmForm(fields, {cmap(colourRamp(8))}, body);
}

// Loads `bytes` at sizes smaller than its 203 x 61 pixels and larger.
void shrinksAsAsked(const Bytes &bytes) {
  TempDir dir;
  std::string file = dir.file("picture.iff");
  writeFileBytes(file, bytes);
  Loaded full = loadWith(LoadPath::File, file);
  ASSERT_TRUE(full.pixbuf) << full.error;
  struct Case {
    int width, height;
  } smaller[] = {{101, 30}, {1, 1}, {203, 20}, {50, 61}, {7, 5}, {202, 60}};
  for (const Case &c : smaller) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Loaded loaded = loadAtSize(file, c.width, c.height);
    ASSERT_TRUE(loaded.pixbuf) << loaded.error;
    PixbufPtr expected = boxMeans(full.pixbuf.get(), c.width, c.height);
    EXPECT_EQ(pixelDifference(loaded.pixbuf.get(), expected.get()), "");
  }
  // Larger on a side: the loader makes the picture's size, gdk-pixbuf
  // scales it.
  for (const Case &c : {Case{406, 61}, Case{300, 30}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Loaded loaded = loadAtSize(file, c.width, c.height);
    ASSERT_TRUE(loaded.pixbuf) << loaded.error;
    PixbufPtr expected(gdk_pixbuf_scale_simple(full.pixbuf.get(), c.width,
                                               c.height, GDK_INTERP_BILINEAR));
    EXPECT_EQ(pixelDifference(loaded.pixbuf.get(), expected.get()), "");
  }
}

// 203 x 61 of 24 planes: RGB rows, no alpha.
Bytes truecolourPicture() {
  constexpr uint16_t kWidth = 203, kHeight = 61;
  Bytes body;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::vector<uint32_t> pixels;
    for (uint32_t x = 0; x < kWidth; ++x)
      pixels.push_back((x * 0x10305u + y * 0x70b01u) & 0xffffff);
    Bytes row = packByteRun1(planarRow(pixels, 24));
    body.insert(body.end(), row.begin(), row.end());
  }
  return ilbmForm(pictureFields(kWidth, kHeight, 24, 1), {}, body);
}

TEST(PixbufSize, ASmallerSizeIsMadeFromTheRowsAsTheyCome) {
  struct Picture {
    const char *name;
    Bytes (*bytes)();
  } pictures[] = {{"palette with a transparent colour", transparentPicture},
                  {"24 planes", truecolourPicture}};
  for (const Picture &picture : pictures) {
    SCOPED_TRACE(picture.name);
    shrinksAsAsked(picture.bytes());
  }
}

// 23200 x 23200 pixels (more than the 2^29 a pixbuf is made with) in
// 1 MB: each row one plane of 2900 bytes in 23 run records.
Bytes beyondWhatIsHeld() {
  Bytes row;
  for (int i = 0; i < 22; ++i) row.insert(row.end(), {0x81, 0x00});
  row.insert(row.end(), {0xad, 0xff});  // 84 bytes: 22 x 128 + 84 = 2900
  Bytes body;
  for (int y = 0; y < 23200; ++y)
    body.insert(body.end(), row.begin(), row.end());
  return ilbmForm(pictureFields(23200, 23200, 1, 1), {cmap(colourRamp(2))},
                  body);
}

TEST(PixbufSize, APixbufBeyondWhatIsHeldIsRefusedBeforeItIsMade) {
  Bytes bytes = beyondWhatIsHeld();
  Loaded loaded = loadAsIlbm(bytes);
  EXPECT_FALSE(loaded.pixbuf);
  EXPECT_EQ(loaded.error,
            "the picture is too large to hold: 23200 x 23200 pixels, more than "
            "the 536870912 the loader holds; load it at a smaller size");
  EXPECT_EQ(loaded.sizesTold, 1);
}

TEST(PixbufSize, GigabytesAfterThePictureAreNotKept) {
  // More than the 2 GiB a kernel file holds: a loader that kept every byte
  // it was given would refuse the picture.
  Bytes picture = transparentPicture();
  Loaded alone = loadAsIlbm(picture);
  ASSERT_TRUE(alone.pixbuf) << alone.error;
  GError *error = nullptr;
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("ilbm", &error);
  ASSERT_TRUE(loader);
  bool ok =
      gdk_pixbuf_loader_write(loader, picture.data(), picture.size(), &error);
  Bytes zeros(1 << 20);
  for (int i = 0; ok && i < 2200; ++i)
    ok = gdk_pixbuf_loader_write(loader, zeros.data(), zeros.size(), &error);
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  EXPECT_TRUE(ok) << (error ? error->message : "");
  g_clear_error(&error);
  GdkPixbuf *loaded = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(pixelDifference(loaded, alone.pixbuf.get()), "");
  g_object_unref(loader);
}

TEST(PixbufSize, ASmallFileOfHugePlanesIsThumbnailedWithinLittleMemory) {
  TempDir dir;
  std::string file = dir.file("planes.iff");
  // 64000 x 16000 pixels of 4 planes in 16 KB: the planes whole would take
  // 512 MB, more than the child that loads it may take.
  writeFileBytes(file, verticalRunsFile(64000, 16000, 4));
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{256 << 20, 256 << 20};
    setrlimit(RLIMIT_DATA, &limit);
    Loaded loaded = loadAtSize(file, 128, 32);
    if (!loaded.pixbuf) _exit(2);
    Bytes ramp = colourRamp(16);
    const GdkPixbuf *pixbuf = loaded.pixbuf.get();
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 128; ++x) {
        const guchar *p = gdk_pixbuf_read_pixels(pixbuf) +
                          y * gdk_pixbuf_get_rowstride(pixbuf) + x * channels;
        for (int c = 0; c < 3; ++c)
          if (p[c] != ramp[3 * 5 + size_t(c)]) _exit(3);
      }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "2: no thumbnail within the limit, 3: wrong pixels";
}

}  // namespace
