// What a desktop does with the loader: thumbnails through
// gdk-pixbuf-thumbnailer (of ILBM and PBM pictures, and of the IFF files a
// desktop without our MIME rule calls application/x-iff), and the MIME type
// of a CAT file from its bytes.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "loader_host.h"
#include "support/iff_kinds.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

TEST(PixbufDesktop, ThumbnailerWritesPngOfTheAskedSize) {
  TempDir dir;
  std::string ppm = dir.file("drawn.ppm"), iff = dir.file("drawn.iff");
  ASSERT_EQ(run({ILBM_SAMPLE_PATH, "ppm", "320", "200", ppm}).status, 0);
  ASSERT_EQ(run({ILBMTOOL_PATH, "encode", ppm, iff}).status, 0);
  std::string png = dir.file("thumbnail.png");
  Ran ran = run({THUMBNAILER_PATH, "-s", "64", iff, png});
  ASSERT_EQ(ran.status, 0) << ran.err;

  gint width = 0, height = 0;
  GdkPixbufFormat *format =
      gdk_pixbuf_get_file_info(png.c_str(), &width, &height);
  ASSERT_TRUE(format);
  gchar *name = gdk_pixbuf_format_get_name(format);
  EXPECT_STREQ(name, "png");
  g_free(name);
  EXPECT_EQ(width, 64);   // the longer side
  EXPECT_EQ(height, 40);  // 200 / 320 of it
}

// A DOS paint program's picture, as a file manager meets it: a ".lbm" of
// FORM PBM, which the hosts' own reader decodes.
TEST(PixbufDesktop, ThumbnailerShowsAPbmPicture) {
  TempDir dir;
  std::string lbm = dir.file("dpaint.lbm"), png = dir.file("thumbnail.png");
  writeFileBytes(lbm, pbmFile(kindSource(160, 100, 8, false), 1));
  Ran ran = run({THUMBNAILER_PATH, "-s", "64", lbm, png});
  ASSERT_EQ(ran.status, 0) << ran.err;
  gint width = 0, height = 0;
  ASSERT_TRUE(gdk_pixbuf_get_file_info(png.c_str(), &width, &height));
  EXPECT_EQ(width, 64);
  EXPECT_EQ(height, 40);
}

// A desktop with the stock MIME database alone (XDG_DATA_HOME holding no
// rule of ours): gio calls ACBM and ANIM files, of names no glob knows,
// application/x-iff. The thumbnailer draws the pictures, and says of an IFF
// file that holds none what it is.
TEST(PixbufDesktop, StockMimeDatabaseIffFilesAreThumbnailedOrNamed) {
  TempDir dir;
  std::string stock = "XDG_DATA_HOME=" + dir.file("stock");
  struct Case {
    const char *name;
    Bytes bytes;
    const char *refusal;  // nullptr: a thumbnail of the picture
  } cases[] = {
      {"picture.acbm", acbmFile(kindSource(160, 100, 5, false)), nullptr},
      {"movie.anim", animFile(kindSource(160, 100, 4, false), 1, 3), nullptr},
      {"tune.smus", group("FORM", "SMUS", {chunk("SHDR", Bytes(4))}),
       "an IFF \"SMUS\" file, not a picture"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = dir.file(c.name), png = dir.file("thumbnail.png");
    writeFileBytes(file, c.bytes);
    Ran type = run(
        {"env", stock, "gio", "info", "-a", "standard::content-type", file});
    EXPECT_NE(type.out.find("standard::content-type: application/x-iff\n"),
              std::string::npos)
        << type.out << type.err;
    Ran ran = run({"env", stock, THUMBNAILER_PATH, "-s", "64", file, png});
    if (c.refusal) {
      EXPECT_NE(ran.status, 0);
      EXPECT_NE(ran.err.find(c.refusal), std::string::npos) << ran.err;
      continue;
    }
    ASSERT_EQ(ran.status, 0) << ran.err;
    gint width = 0, height = 0;
    ASSERT_TRUE(gdk_pixbuf_get_file_info(png.c_str(), &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 40);
    std::remove(png.c_str());
  }
}

std::string guessedType(const Bytes &bytes) {
  gboolean uncertain = FALSE;
  gchar *type =
      g_content_type_guess(nullptr, bytes.data(), bytes.size(), &uncertain);
  std::string guessed = type;
  g_free(type);
  return guessed;
}

TEST(PixbufDesktop, MimeRuleKnowsCatFilesOfIlbmPages) {
  // The stock rule knows "ILBM" at offset 8 only: a CAT of a blank type
  // is ours to recognise.
  Bytes blankType = group("CAT ", "    ", {tinyPage(0x11), tinyPage(0x22)});
  EXPECT_EQ(guessedType(blankType), "image/x-ilbm");
  EXPECT_EQ(guessedType(packedPicture()), "image/x-ilbm");
  // A CAT whose first page is a sound is no picture.
  Bytes sound = group("CAT ", "    ", {group("FORM", "8SVX", {})});
  EXPECT_NE(guessedType(sound), "image/x-ilbm");
}

}  // namespace
