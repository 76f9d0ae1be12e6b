// Every picture the project's tests use, through every gdk-pixbuf load
// path, pixel for pixel as ilbmtool decodes it; the inputs the loader
// refuses, with ilbmtool's sentence and the kind of error, hostile bytes
// shown printable; the pixel aspect as x-dpi and y-dpi; many threads at
// once.
#include <gtest/gtest.h>

#include <thread>

#include "loader_host.h"
#include "support/hostile_ids.h"
#include "support/ilbm_pictures.h"
#include "support/small_pictures.h"
#include "support/temp_dir.h"

namespace {

// Sides of the pictures the tools draw: not multiples of 16, so rows end in
// filler bits.
constexpr int kDrawnWidth = 203;
constexpr int kDrawnHeight = 61;

Bytes transparentPicture() {
  BmhdFields fields = pictureFields(16, 2, 2, 1, 2);
  fields.transparentColour = 2;
  return ilbmForm(
      fields, {cmap(colourRamp(4))},
      join({packByteRun1(
                planarRow({0, 1, 2, 3, 2, 2, 1, 0, 3, 3, 2, 1, 0, 0, 1, 2}, 2)),
            packByteRun1(planarRow(std::vector<uint32_t>(16, 2), 2))}));
}

// Three planes and no CMAP: the filter hands out a gray ramp.
Bytes grayPicture() {
  return ilbmForm(
      pictureFields(16, 1, 3, 0), {},
      planarRow({0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0}, 3));
}

// 3 x N planes: 12 (4 bits per colour, 8-bit samples) and 30 (10 bits,
// which ilbmtool writes as 16-bit samples and the pixbuf holds as 8).
Bytes deepPlanes(int planes) {
  std::vector<uint32_t> pixels;
  for (uint32_t x = 0; x < 16; ++x) pixels.push_back(x * 0x2f1e3d5u);
  uint32_t mask = (uint32_t{1} << planes) - 1;
  for (uint32_t &pixel : pixels) pixel &= mask;
  return ilbmForm(pictureFields(16, 1, static_cast<uint8_t>(planes), 1), {},
                  packByteRun1(planarRow(pixels, planes)));
}

// Rows coded in the fewest bytes ByteRun1 allows: each stored row of eight
// 2-byte plane rows is one run record of 2 bytes, 1000 rows in 2000 bytes.
// A host's check that the file can hold the rows must let it through.
Bytes fewestBytesPicture() {
  Bytes body;
  for (int y = 0; y < 1000; ++y)
    body.insert(body.end(), {0xf1, static_cast<uint8_t>(y * 37)});
  return ilbmForm(pictureFields(16, 1000, 8, 1), {cmap(colourRamp(256))}, body);
}

// A CAT whose type is blank, as CAT files of mixed contents have: only its
// first page says it holds ILBM pictures.
Bytes blankTypeCat() {
  return group("CAT ", "    ", {tinyPage(0x11), tinyPage(0x22)});
}

// A picture built byte by byte, or made by a command: `sh -c SHELL` with
// $0 the drawn PPM, $1 the drawn PGM and $2 ilbmtool, whose standard
// output is the picture.
struct Picture {
  const char *name;
  Bytes (*built)();
  const char *shell;
  int32_t pageCount;
};

// Writes `picture` to `path`, drawing the tools' input in `dir`.
void makePicture(const Picture &picture, const TempDir &dir,
                 const std::string &path) {
  if (picture.built) return writeFileBytes(path, picture.built());
  std::string ppm = dir.file("drawn.ppm"), pgm = dir.file("drawn.pgm");
  for (const auto &[kind, file] : {std::pair{"ppm", ppm}, {"pgm", pgm}}) {
    Ran ran = run({ILBM_SAMPLE_PATH, kind, std::to_string(kDrawnWidth),
                   std::to_string(kDrawnHeight), file});
    ASSERT_EQ(ran.status, 0) << ran.err;
  }
  Ran ran = run({"sh", "-c", picture.shell, ppm, pgm, ILBMTOOL_PATH}, path);
  ASSERT_EQ(ran.status, 0) << picture.shell << ": " << ran.err;
}

const Picture kPictures[] = {
    {"packed", packedPicture, nullptr, 1},
    {"ham6_tiny", hamPicture, nullptr, 1},
    {"planes24_tiny", deepPicture, nullptr, 1},
    {"cat_three_pages", threePageCat, nullptr, 3},
    {"cat_blank_type", blankTypeCat, nullptr, 2},
    {"transparent_colour", transparentPicture, nullptr, 1},
    {"gray_without_cmap", grayPicture, nullptr, 1},
    {"deep_12_planes", [] { return deepPlanes(12); }, nullptr, 1},
    {"deep_30_planes", [] { return deepPlanes(30); }, nullptr, 1},
    {"fewest_bytes_per_row", fewestBytesPicture, nullptr, 1},
    {"ilbmtool_256_colours", nullptr, "\"$2\" encode \"$0\" -", 1},
    {"ilbmtool_gray", nullptr, "\"$2\" encode \"$1\" -", 1},
    {"padding_after_the_picture", nullptr,
     "\"$2\" encode \"$0\" - && printf 'padding!'", 1},
    {"ilbmtool_cat_two_pages", nullptr,
     "\"$2\" encode \"$0\" \"$0.iff\" --cat && "
     "\"$2\" encode \"$1\" \"$0.iff\" --cat && cat \"$0.iff\"",
     2},
    {"ppmtoilbm_ham6", nullptr, "ppmtoilbm -ham6 \"$0\"", 1},
    {"ppmtoilbm_ham8", nullptr, "ppmtoilbm -ham8 \"$0\"", 1},
    {"ppmtoilbm_24force", nullptr, "ppmtoilbm -24force \"$0\"", 1},
    {"ppmtoilbm_32_colours", nullptr, "pnmquant 32 \"$0\" | ppmtoilbm -mp 5",
     1},
};

class EveryPicture
    : public testing::TestWithParam<std::tuple<Picture, LoadPath>> {};

TEST_P(EveryPicture, GivesIlbmtoolsPixels) {
  const auto &[picture, path] = GetParam();
  TempDir dir;
  std::string file = dir.file("picture");  // no extension: found by its bytes
  makePicture(picture, dir, file);
  PixbufPtr expected = decodedByIlbmtool(file, dir.file("expected.png"));
  ASSERT_TRUE(expected);

  Loaded loaded = loadWith(path, file);
  ASSERT_TRUE(loaded.pixbuf) << loaded.error;
  EXPECT_EQ(pixelDifference(loaded.pixbuf.get(), expected.get()), "");
  const gchar *count = gdk_pixbuf_get_option(loaded.pixbuf.get(), "page-count");
  EXPECT_STREQ(count, std::to_string(picture.pageCount).c_str());
  const gchar *multipage =
      gdk_pixbuf_get_option(loaded.pixbuf.get(), "multipage");
  EXPECT_STREQ(multipage, picture.pageCount > 1 ? "yes" : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Pixbuf, EveryPicture,
    testing::Combine(testing::ValuesIn(kPictures),
                     testing::Values(LoadPath::File, LoadPath::FewBytesAtATime,
                                     LoadPath::Stream)),
    [](const auto &info) {
      return std::string(std::get<0>(info.param).name) + "_" +
             loadPathName(std::get<1>(info.param));
    });

// The transparent colour is alpha 0 and every other pixel opaque: what the
// PNG compare above holds only if ilbmtool's tRNS is right too.
TEST(PixbufLoad, TransparentColourIsAlpha) {
  Loaded loaded = loadAsIlbm(transparentPicture());
  ASSERT_TRUE(loaded.pixbuf) << loaded.error;
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(loaded.pixbuf.get()));
  const guchar *row = gdk_pixbuf_read_pixels(loaded.pixbuf.get());
  EXPECT_EQ(row[4 * 2 + 3], 0);    // pixel 2 has colour 2
  EXPECT_EQ(row[4 * 1 + 3], 255);  // pixel 1 has colour 1
}

Bytes withAspect(uint8_t xAspect, uint8_t yAspect) {
  Bytes bytes = packedPicture();
  bytes[34] = xAspect;  // BMHD's xAspect and yAspect
  bytes[35] = yAspect;
  return bytes;
}

// The pixel aspect as the PNG loader gives a pHYs in metres: whole dots per
// inch, the coarser side at 72; nothing for square pixels or an aspect not
// set, where ilbmtool writes no pHYs.
TEST(PixbufLoad, PixelAspectIsXAndYDpi) {
  struct {
    uint8_t xAspect, yAspect;
    const char *xDpi, *yDpi;
  } cases[] = {
      {10, 11, "79", "72"},  // taller than wide: more pixels across
      {11, 10, "72", "79"},      {20, 22, "79", "72"},
      {1, 2, "144", "72"},       {1, 255, "18360", "72"},
      {44, 52, "85", "72"},  // 85.09
      {1, 1, nullptr, nullptr},  {0, 11, nullptr, nullptr},
      {10, 0, nullptr, nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.xAspect) + ":" + std::to_string(c.yAspect));
    Loaded loaded = loadAsIlbm(withAspect(c.xAspect, c.yAspect));
    ASSERT_TRUE(loaded.pixbuf) << loaded.error;
    EXPECT_STREQ(gdk_pixbuf_get_option(loaded.pixbuf.get(), "x-dpi"), c.xDpi);
    EXPECT_STREQ(gdk_pixbuf_get_option(loaded.pixbuf.get(), "y-dpi"), c.yDpi);
  }
  // The same for the kinds the hosts' own reader decodes: a PBM picture.
  Loaded pbm = loadAsIlbm(
      group("FORM", "PBM ",
            {bmhd({.width = 2, .planes = 8, .xAspect = 10, .yAspect = 11}),
             cmap(colourRamp(2)), chunk("BODY", {0, 1})}));
  ASSERT_TRUE(pbm.pixbuf) << pbm.error;
  EXPECT_STREQ(gdk_pixbuf_get_option(pbm.pixbuf.get(), "x-dpi"), "79");
  EXPECT_STREQ(gdk_pixbuf_get_option(pbm.pixbuf.get(), "y-dpi"), "72");
}

struct Refused {
  const char *name;
  Bytes bytes;
  const char *words;  // part of the sentence, so that it is not empty
  GdkPixbufError code;
  // Whether the refusal comes once the caller was told the size (only a
  // body that fails while it is decoded); the others come before.
  bool afterTheSize = false;
};

// gtest prints each parameter when it registers the tests: by its name, not
// as the record's bytes (whose padding is never written).
void PrintTo(const Refused &refused, std::ostream *out) {
  *out << refused.name;
}

Bytes withCompression(uint8_t compression) {
  Bytes bytes = packedPicture();
  bytes[30] = compression;
  return bytes;
}

// The chunks add up, but the BODY holds row 0 of 2 only.
Bytes truncatedBody() {
  return group(
      "FORM", "ILBM",
      {bmhd({.width = 16, .height = 2, .planes = 2, .compression = 1}),
       cmap(colourRamp(4)), chunk("BODY", {0x03, 0xa1, 0xb2, 0xc3, 0xd4})});
}

const Refused kRefused[] = {
    {"empty", {}, "not an ILBM picture", GDK_PIXBUF_ERROR_UNKNOWN_TYPE},
    {"png",
     {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 0},
     "it is a PNG file",
     GDK_PIXBUF_ERROR_UNKNOWN_TYPE},
    {"text", text("just some text, not a picture"), "not an ILBM picture",
     GDK_PIXBUF_ERROR_UNKNOWN_TYPE},
    {"list", group("LIST", "ILBM", {packedPicture()}), "LIST files",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    // An IFF file that holds no picture is of a type no image loader
    // knows; an IFF picture the readers do not decode is unsupported.
    {"another_iff_type", group("FORM", "8SVX", {chunk("VHDR", Bytes(20))}),
     "an IFF \"8SVX\" file, not a picture", GDK_PIXBUF_ERROR_UNKNOWN_TYPE},
    {"rgbn_other_coding",
     group("FORM", "RGBN", {bmhd({.planes = 13}), chunk("BODY", Bytes(2))}),
     "compression type 0 is not supported for RGBN pictures",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"cat_of_rgbn", group("CAT ", "RGBN", {group("FORM", "RGBN", {bmhd({})})}),
     "an RGBN picture", GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"pbm_form", group("FORM", "PBM ", {bmhd({})}),
     "the PBM picture has no BODY chunk", GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    // The kinds the hosts' own reader takes, refused for a size or a
    // feature it does not take.
    {"pbm_too_wide",
     group("FORM", "PBM ",
           {bmhd({.width = 64001, .planes = 8}), chunk("BODY", Bytes(64002))}),
     "more than 64000 on a side", GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY},
    {"acbm_byterun1",
     group("FORM", "ACBM",
           {bmhd({.width = 16, .compression = 1}), chunk("ABIT", Bytes(2))}),
     "compression type 1 is not supported for ACBM pictures",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"pbm_nine_planes",
     group("FORM", "PBM ",
           {bmhd({.width = 2, .planes = 9}), chunk("BODY", Bytes(4))}),
     "9 bitplanes", GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"cat_of_pbm",
     group("CAT ", "PBM ",
           {group("FORM", "PBM ", {bmhd({}), chunk("BODY", {})})}),
     "a PBM picture", GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"compression_2", withCompression(2), "planes decoded from VDAT chunks",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE, true},
    {"compression_3", withCompression(3), "compression type 3",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"sixteen_planes", ilbmForm(pictureFields(16, 1, 16, 0), {}, Bytes(32)),
     "unsupported picture (16 bitplanes",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    // Described by the filter, but of planes no host converts.
    {"ten_planes", ilbmForm(pictureFields(16, 1, 10, 0), {}, Bytes(20)),
     "cannot convert a picture of 10 bitplanes",
     GDK_PIXBUF_ERROR_UNSUPPORTED_OPERATION},
    {"truncated_body", truncatedBody(), "truncated",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE, true},
    {"too_wide", ilbmForm(pictureFields(64001, 1, 1, 0), {}, Bytes(8002)),
     "64000", GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY},
    {"too_many_bytes", ilbmForm(pictureFields(30000, 30000, 24, 0), {}, {}),
     "take more than 2147483647 bytes", GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY},
    // Small files claiming huge pictures: refused before any allocation.
    {"claims_huge_byterun1",
     ilbmForm(pictureFields(64000, 64000, 1, 1), {}, Bytes(8000)),
     "the picture data is truncated: its 64000 rows need at least 8064000 "
     "bytes",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    {"claims_huge_raw",
     ilbmForm(pictureFields(4000, 4000, 24, 0), {}, Bytes(8000)),
     "its 4000 rows need at least 48000000 bytes",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    // Its last chunk reaches a byte past the FORM, and bytes follow: the
    // loader keeps few of them, but refuses it as the whole file is.
    {"padded_chunks_past_the_form",
     [] {
       Bytes bytes = packedPicture();
       bytes[7] -= 2;
       bytes.resize(bytes.size() + 4096);
       return bytes;
     }(),
     "damaged ILBM file (its chunks do not add up)",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    // A file whose in-place edit was stopped: refused even where its sizes
    // agree, which the filter itself would read (the pages may be out of
    // order), and never cut at its recorded size.
    {"stopped_edit_whole_pages",
     group("CAT ", "EDIT", {packedPicture(), packedPicture()}),
     "an in-place edit of this file was stopped before it finished",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    {"stopped_edit_half_moved",
     [] {
       Bytes bytes = group("CAT ", "EDIT", {packedPicture()});
       std::fill(bytes.begin() + 4, bytes.begin() + 8, 0xff);
       return join({bytes, Bytes(bytes.begin() + 12, bytes.end())});
     }(),
     "an in-place edit of this file was stopped before it finished",
     GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    {"no_rows", ilbmForm(pictureFields(320, 0, 4, 1), {}, {}),
     "the picture is empty (320 x 0 pixels)", GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
    {"no_columns", ilbmForm(pictureFields(0, 200, 1, 0), {}, {}),
     "the picture is empty (0 x 200 pixels)", GDK_PIXBUF_ERROR_CORRUPT_IMAGE},
};

class RefusedInput : public testing::TestWithParam<Refused> {};

TEST_P(RefusedInput, FailsWithIlbmtoolsSentenceAndItsKind) {
  const Refused &refused = GetParam();
  TempDir dir;
  std::string file = dir.file("input");
  writeFileBytes(file, refused.bytes);
  std::string sentence = ilbmtoolProblem(file);
  EXPECT_NE(sentence.find(refused.words), std::string::npos) << sentence;

  Loaded loaded = loadAsIlbm(refused.bytes);
  EXPECT_FALSE(loaded.pixbuf);
  EXPECT_EQ(loaded.error, sentence);
  EXPECT_EQ(loaded.errorCode, refused.code);
  EXPECT_EQ(loaded.sizesTold, refused.afterTheSize ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Pixbuf, RefusedInput, testing::ValuesIn(kRefused),
                         [](const auto &info) { return info.param.name; });

// A hostile chunk id reaches the GError printable, and so valid UTF-8, as
// GLib requires of every message.
TEST(PixbufLoad, ChunkIdsInErrorsAreShownPrintable) {
  for (const HostileId &h : hostileIds()) {
    SCOPED_TRACE(h.what);
    Loaded loaded = loadAsIlbm(pbmCutAt(h.id));
    EXPECT_FALSE(loaded.pixbuf);
    EXPECT_EQ(loaded.error, pbmCutRefusal(h.shown));
    EXPECT_EQ(loaded.errorCode, GDK_PIXBUF_ERROR_CORRUPT_IMAGE);
  }
}

// Eight threads each load every picture through every path, again and
// again; each must get the pixels one thread got alone.
TEST(PixbufLoad, EightThreadsAtOnce) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 3;
  TempDir dir;
  std::vector<std::string> files;
  std::vector<PixbufPtr> expected;
  for (const Picture &picture : kPictures) {
    files.push_back(dir.file(picture.name));
    makePicture(picture, dir, files.back());
    expected.push_back(
        std::move(loadWith(LoadPath::File, files.back()).pixbuf));
    ASSERT_TRUE(expected.back()) << picture.name;
  }
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round)
        for (size_t i = 0; i < files.size(); ++i) {
          Loaded loaded =
              loadWith(static_cast<LoadPath>((t + i) % 3), files[i]);
          std::string difference =
              loaded.pixbuf
                  ? pixelDifference(loaded.pixbuf.get(), expected[i].get())
                  : loaded.error;
          if (!difference.empty()) failures[t] = files[i] + ": " + difference;
        }
    });
  for (std::thread &thread : threads) thread.join();
  for (const std::string &failure : failures) EXPECT_EQ(failure, "");
}

}  // namespace
