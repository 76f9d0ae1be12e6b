// The web page's C interface, natively and under node: what the page itself
// does not reach (indexed pixels, a transparent colour), the placements, and
// failures that answer 0 with ilbmtool's sentence instead of throwing, file
// bytes in them printable.
#include "wasm/page_api.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/hostile_ids.h"
#include "support/iff_kinds.h"
#include "support/ilbm_pictures.h"
#include "support/line_palette_files.h"
#include "support/temp_dir.h"
#include "wasm/rgba_sink.h"

namespace {

using Pixels = std::vector<uint8_t>;

struct Decoded {
  int32_t width = 0;
  int32_t height = 0;
  Pixels rgba;
};

Decoded decode(const std::string &path, int32_t page) {
  int32_t size[2] = {0, 0};
  uint8_t *pixels = ilbm_decode_rgba(path.c_str(), page, size);
  EXPECT_NE(pixels, nullptr) << ilbm_last_error();
  Decoded out{size[0], size[1], {}};
  if (pixels) {
    out.rgba.assign(pixels, pixels + size_t(size[0]) * size_t(size[1]) * 4);
    ilbm_free(pixels);
  }
  return out;
}

std::string pages(const std::string &path) {
  const char *json = ilbm_pages_json(path.c_str());
  EXPECT_NE(json, nullptr) << ilbm_last_error();
  return json ? json : "";
}

void writeBytes(const std::string &path, const Bytes &bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A width x 1 RGBA row of one grey level per page, so pages tell apart.
Pixels greyRow(int32_t width, uint8_t level) {
  Pixels row;
  for (int32_t x = 0; x < width; ++x)
    row.insert(row.end(), {level, level, level, 255});
  return row;
}

TEST(PageApi, IndexedPixelsComeBackThroughTheirPalette) {
  TempDir dir;
  std::string path = dir.file("indexed.iff");
  const uint8_t palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255};
  const uint8_t indexes[] = {0, 1, 2, 2, 1, 0, 1, 1, 1, 0};  // 5 x 2
  ASSERT_EQ(ilbm_save_indexed(path.c_str(), indexes, 5, 2, palette, 3,
                              ILBM_PLACE_PICTURE, 1),
            1)
      << ilbm_last_error();
  // Three colours take two planes.
  EXPECT_NE(pages(path).find("\"planes\": 2"), std::string::npos)
      << pages(path);
  Decoded picture = decode(path, 1);
  ASSERT_EQ(picture.width, 5);
  ASSERT_EQ(picture.height, 2);
  for (size_t i = 0; i < 10; ++i) {
    const uint8_t *colour = palette + indexes[i] * 3;
    EXPECT_EQ(
        Pixels(picture.rgba.begin() + i * 4, picture.rgba.begin() + i * 4 + 4),
        (Pixels{colour[0], colour[1], colour[2], 255}))
        << "pixel " << i;
  }
}

// The most memory the module has held: wasm memory only grows; natively,
// the process's peak.
size_t peakBytes() {
#if defined(__EMSCRIPTEN__)
  return __builtin_wasm_memory_size(0) * size_t{65536};
#else
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<size_t>(usage.ru_maxrss) * 1024;
#endif
}

// Listing every chunk of a page took tens of bytes a chunk: 1134 MiB for an
// 80 MB file of 10 million.
TEST(PageApi, AMillionTinyChunksTakeNoMoreMemoryThanAFew) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer keeps freed memory for itself";
#endif
  TempDir dir;
  std::string path = dir.file("stuffed.iff");
  Bytes palette = {10, 20, 30, 40, 50, 60};
  writeBytes(
      path, withEmptyChunks(ilbmForm(pictureFields(4, 1, 1, 0), {cmap(palette)},
                                     planarRow({0, 1, 1, 0}, 1)),
                            1000 * 1000));
  size_t before = peakBytes();
  EXPECT_NE(pages(path).find("\"width\": 4"), std::string::npos);
  EXPECT_EQ(decode(path, 1).rgba.size(), 16u);
  EXPECT_LT(peakBytes() - before, size_t{16} << 20);
}

TEST(PageApi, TheTransparentColourHasAlphaZero) {
  TempDir dir;
  std::string path = dir.file("masked.iff");
  BmhdFields fields = pictureFields(4, 1, 1, 0, 2);  // masking 2
  fields.transparentColour = 1;
  Bytes palette = {10, 20, 30, 40, 50, 60};
  writeBytes(path,
             ilbmForm(fields, {cmap(palette)}, planarRow({0, 1, 1, 0}, 1)));
  Decoded picture = decode(path, 1);
  ASSERT_EQ(picture.rgba.size(), 16u);
  EXPECT_EQ(picture.rgba, (Pixels{10, 20, 30, 255, 40, 50, 60, 0, 40, 50, 60, 0,
                                  10, 20, 30, 255}));
}

// The IFF kinds the hosts read beside the filter, in the module itself (under
// node in the wasm preset): the pixels written, each row with its own
// palette where they change from line to line, and the kind in the list.
TEST(PageApi, OtherIffKindsDecodeAsEveryHostDecodesThem) {
  TempDir dir;
  KindSource plain = kindSource(21, 3, 8, false);
  KindSource masked = kindSource(17, 2, 3, true);
  // Colours that change on rows 0 and 2, one above the picture.
  std::vector<LineChange> changes = {
      {-1, 3, 0xFF, 0, 0}, {0, 17, 0, 0xFF, 0}, {2, 3, 0x12, 0x34, 0x56}};
  KindSource lined = kindSource(19, 3, 5, false);
  RowTables tables(3, std::vector<uint16_t>(16, 0x0F0));
  tables[1].assign(16, 0xF00);
  struct Kind {
    const char *kind;
    Bytes file;
    const KindSource &source;
    std::vector<LineChange> changes;
  } kinds[] = {
      {"PBM", pbmFile(plain, 1), plain, {}},
      {"ACBM", acbmFile(plain), plain, {}},
      {"ILBM", ilbmKindFile(plain, 2), plain, {}},
      {"ILBM", ilbmKindFile(masked, 1), masked, {}},
      {"ANIM", animFile(masked, 2, 2), masked, {}},
      {"ILBM",
       withChunkBeforeBody(ilbmKindFile(lined, 1),
                           pchgChunk(-1, 4, changes, PchgLines::Big, true)),
       lined, changes},
      {"ILBM",
       withChunkBeforeBody(ilbmKindFile(lined, 0),
                           rowTableChunk("SHAM", tables)),
       lined, tableChanges(tables, 1)}};
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.kind);
    std::string path = dir.file("kind.lbm");
    writeBytes(path, k.file);
    EXPECT_NE(pages(path).find(std::string("\"kind\": \"") + k.kind),
              std::string::npos)
        << pages(path);
    Decoded picture = decode(path, 1);
    EXPECT_EQ(picture.width, k.source.width);
    EXPECT_EQ(picture.rgba, expectedLineRgba(k.source, k.changes));
  }
}

TEST(PageApi, PagesAreAppendedInsertedReplacedAndDeleted) {
  TempDir dir;
  std::string path = dir.file("book.iff");
  auto save = [&](uint8_t level, int32_t placement, int32_t page) {
    Pixels row = greyRow(6, level);
    ASSERT_EQ(ilbm_save_rgba(path.c_str(), row.data(), 6, 1, placement, page),
              1)
        << ilbm_last_error();
  };
  save(10, ILBM_PLACE_APPEND, 0);   // made as a CAT file of one page
  save(20, ILBM_PLACE_APPEND, 0);   // 10 20
  save(30, ILBM_PLACE_INSERT, 1);   // 30 10 20
  save(40, ILBM_PLACE_REPLACE, 3);  // 30 10 40
  ASSERT_EQ(ilbm_delete_page(path.c_str(), 2), 1) << ilbm_last_error();
  std::string json = pages(path);
  EXPECT_NE(json.find("\"pageCount\": 2"), std::string::npos) << json;
  EXPECT_EQ(decode(path, 1).rgba, greyRow(6, 30));
  EXPECT_EQ(decode(path, 2).rgba, greyRow(6, 40));
}

// Pages moved by their bytes: the moved FORM comes out whole and unchanged
// (chunks the page cannot write, a pad byte), the chunks between pages stay
// in their places, and a move back gives the file again.
TEST(PageApi, AMovedPageKeepsItsBytes) {
  TempDir dir;
  auto page = [](uint32_t level, std::initializer_list<Bytes> extra) {
    return ilbmForm(pictureFields(8, 1, 1, 0), extra, planarRow({level}, 1));
  };
  Bytes a = page(1, {camg(0x80), chunk("CRNG", Bytes(8, 1))});
  Bytes b = page(0, {});
  // An odd FORM (its last chunk of 3 bytes, unpadded), last in the CAT
  // without the pad byte, as some writers leave it.
  Bytes c = page(1, {});
  Bytes anno = chunk("ANNO", text("abc"));
  c.insert(c.end(), anno.begin(), anno.end() - 1);
  uint32_t cSize = static_cast<uint32_t>(c.size() - 8);
  Bytes cSized = be32(cSize);
  std::copy(cSized.begin(), cSized.end(), c.begin() + 4);
  Bytes other = chunk("TEXT", text("between"));
  auto cat = [](const Bytes &contents) {
    return join({text("CAT "), be32(uint32_t(contents.size() + 4)),
                 text("ILBM"), contents});
  };
  Bytes cPadded = join({c, Bytes(1, 0)});
  struct Case {
    int32_t from, to;
    Bytes after;
  } cases[] = {
      {1, 3, cat(join({b, cPadded, other, a}))},
      {3, 1, cat(join({cPadded, a, other, b}))},
      {2, 1, cat(join({b, a, other, c}))},
      {2, 3, cat(join({a, cPadded, other, b}))},
  };
  Bytes before = cat(join({a, b, other, c}));
  std::string file = dir.file("book.iff");
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.from) + " to " + std::to_string(k.to));
    writeBytes(file, before);
    ASSERT_EQ(ilbm_move_page(file.c_str(), k.from, k.to), 1)
        << ilbm_last_error();
    EXPECT_EQ(readFileBytes(file), k.after);
    EXPECT_NE(pages(file).find("\"pageCount\": 3"), std::string::npos);
  }
  // A move and its way back give the file again, pad byte and all, where
  // the unpadded page ends last again.
  writeBytes(file, before);
  ASSERT_EQ(ilbm_move_page(file.c_str(), 2, 1), 1);
  ASSERT_EQ(ilbm_move_page(file.c_str(), 1, 2), 1);
  EXPECT_EQ(readFileBytes(file), before);

  // Refused, the file untouched.
  std::string single = dir.file("single.iff");
  writeBytes(single, a);
  Bytes cut = Bytes(before.begin(), before.end() - 6);
  std::string damaged = dir.file("cut.iff");
  writeBytes(damaged, cut);
  struct Refusal {
    std::string path;
    int32_t from, to;
    const char *sentence;
    Bytes bytes;
  } refusals[] = {
      {file, 4, 1, "no page 4 to move from: the file has 3 pages", before},
      {file, 1, 0, "no page 0 to move to: the file has 3 pages", before},
      {single, 1, 1, "only a page of a \"CAT \" file can be moved", a},
      {damaged, 3, 1, "page 3 is cut short: no page is moved", cut},
  };
  for (const Refusal &r : refusals) {
    SCOPED_TRACE(r.sentence);
    writeBytes(r.path, r.bytes);
    EXPECT_EQ(ilbm_move_page(r.path.c_str(), r.from, r.to), 0);
    EXPECT_EQ(std::string(ilbm_last_error()), r.sentence);
    EXPECT_EQ(readFileBytes(r.path), r.bytes);
  }
}

// A picture given more pages becomes a CAT of its FORM as it was.
TEST(PageApi, APictureBecomesACatOfItsOwnForm) {
  TempDir dir;
  Bytes picture =
      ilbmForm(pictureFields(8, 1, 1, 0),
               {camg(0x80), chunk("CRNG", Bytes(8, 1))}, planarRow({1}, 1));
  std::string file = dir.file("one.iff");
  writeBytes(file, picture);
  ASSERT_EQ(ilbm_wrap_in_cat(file.c_str()), 1) << ilbm_last_error();
  EXPECT_EQ(readFileBytes(file), group("CAT ", "ILBM", {picture}));
  Pixels row = greyRow(3, 9);
  ASSERT_EQ(
      ilbm_save_rgba(file.c_str(), row.data(), 3, 1, ILBM_PLACE_APPEND, 0), 1);
  Bytes both = readFileBytes(file);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), both.begin() + 12));
  // Not a picture of its own any more.
  EXPECT_EQ(ilbm_wrap_in_cat(file.c_str()), 0);
  EXPECT_EQ(std::string(ilbm_last_error()),
            "only a whole ILBM picture can become a page");
}

TEST(PageApi, AShrunkPageIsTheMeanOfTheBoxesItsPixelsCover) {
  TempDir dir;
  std::string path = dir.file("four.iff");
  // 4 x 2: each half of the picture has its own mean.
  const Pixels rgba = {0,   0,   0, 255, 100, 100, 100, 255, 200, 0,  0,
                       255, 0,   0, 200, 255, 20,  20,  20,  255, 40, 40,
                       40,  255, 0, 200, 0,   255, 0,   0,   0,   255};
  ASSERT_EQ(
      ilbm_save_rgba(path.c_str(), rgba.data(), 4, 2, ILBM_PLACE_PICTURE, 1), 1)
      << ilbm_last_error();
  struct Case {
    int32_t maxWidth, maxHeight, width, height;
  } cases[] = {{2, 1, 2, 1},   {100, 100, 4, 2}, {2, 100, 2, 1},
               {100, 1, 2, 1}, {1, 1, 1, 1},     {4, 2, 4, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.maxWidth) + " x " +
                 std::to_string(c.maxHeight));
    int32_t size[2] = {0, 0};
    uint8_t *pixels =
        ilbm_decode_rgba_within(path.c_str(), 1, c.maxWidth, c.maxHeight, size);
    ASSERT_NE(pixels, nullptr) << ilbm_last_error();
    Pixels got(pixels, pixels + size_t(size[0]) * size_t(size[1]) * 4);
    ilbm_free(pixels);
    EXPECT_EQ(size[0], c.width);
    EXPECT_EQ(size[1], c.height);
    if (c.width == 4) {
      EXPECT_EQ(got, rgba);
    } else if (c.width == 2) {
      EXPECT_EQ(got, (Pixels{40, 40, 40, 255, 50, 50, 50, 255}));
    }
  }
}

// What ilbm_decode_rgba_bands hands over: each band's first row and rows,
// and the pixels put together.
struct Bands {
  std::vector<std::pair<int32_t, int32_t>> bands;  // y, rows
  Pixels rgba;
  int32_t width = 0;
  size_t stopAfter = SIZE_MAX;  // bands taken before it answers 0
};

int32_t takeBand(void *context, const uint8_t *rgba, int32_t y, int32_t rows) {
  Bands &bands = *static_cast<Bands *>(context);
  bands.bands.emplace_back(y, rows);
  bands.rgba.insert(bands.rgba.end(), rgba,
                    rgba + size_t(bands.width) * size_t(rows) * 4);
  return bands.bands.size() < bands.stopAfter;
}

// The bands are the rows of the whole decode at the same size, in order,
// each of the rows asked for but the last; a band answered 0 stops it.
TEST(PageApi, BandsPutTogetherAreTheWholeDecode) {
  TempDir dir;
  std::string path = dir.file("seven.iff");
  Pixels rgba;
  for (uint8_t y = 0; y < 7; ++y) {
    Pixels row = greyRow(6, static_cast<uint8_t>(30 * y));
    rgba.insert(rgba.end(), row.begin(), row.end());
  }
  ASSERT_EQ(
      ilbm_save_rgba(path.c_str(), rgba.data(), 6, 7, ILBM_PLACE_PICTURE, 1), 1)
      << ilbm_last_error();
  struct Case {
    int32_t maxWidth, maxHeight, bandRows;
    std::vector<std::pair<int32_t, int32_t>> bands;
  } cases[] = {
      {100, 100, 3, {{0, 3}, {3, 3}, {6, 1}}},
      {100, 100, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}},
      {100, 100, 7, {{0, 7}}},
      {100, 100, 64, {{0, 7}}},
      {3, 4, 2, {{0, 2}, {2, 2}}},  // made smaller: 3 x 4
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.maxWidth) + " x " +
                 std::to_string(c.maxHeight) + " in bands of " +
                 std::to_string(c.bandRows));
    int32_t whole[2] = {0, 0};
    uint8_t *pixels = ilbm_decode_rgba_within(path.c_str(), 1, c.maxWidth,
                                              c.maxHeight, whole);
    ASSERT_NE(pixels, nullptr) << ilbm_last_error();
    Pixels expected(pixels, pixels + size_t(whole[0]) * size_t(whole[1]) * 4);
    ilbm_free(pixels);
    Bands got;
    got.width = whole[0];
    int32_t size[2] = {0, 0};
    ASSERT_EQ(ilbm_decode_rgba_bands(path.c_str(), 1, c.maxWidth, c.maxHeight,
                                     c.bandRows, takeBand, &got, size),
              1)
        << ilbm_last_error();
    EXPECT_EQ(size[0], whole[0]);
    EXPECT_EQ(size[1], whole[1]);
    EXPECT_EQ(got.bands, c.bands);
    EXPECT_EQ(got.rgba, expected);
  }
  Bands stopped;
  stopped.width = 6;
  stopped.stopAfter = 1;
  int32_t size[2];
  EXPECT_EQ(ilbm_decode_rgba_bands(path.c_str(), 1, 100, 100, 2, takeBand,
                                   &stopped, size),
            0);
  EXPECT_EQ(stopped.bands.size(), 1u);
  EXPECT_EQ(std::string(ilbm_last_error()), "the page stopped the decode");
}

TEST(PageApi, SizesWithinABoxKeepTheirShape) {
  struct Case {
    int32_t width, height, maxWidth, maxHeight;
    PixelSize expected;
  } cases[] = {
      {16000, 16000, 80, 80, {80, 80}}, {16000, 16000, 240, 80, {80, 80}},
      {16000, 10, 240, 80, {240, 1}},   {10, 16000, 240, 80, {1, 80}},
      {320, 200, 240, 80, {128, 80}},   {320, 200, 320, 200, {320, 200}},
      {50, 40, 240, 80, {50, 40}},      {5000, 4000, 4579, 3663, {4579, 3663}},
  };
  for (const Case &c : cases) {
    PixelSize got = sizeWithin(c.width, c.height, c.maxWidth, c.maxHeight);
    EXPECT_EQ(got.width, c.expected.width) << c.width << " x " << c.height;
    EXPECT_EQ(got.height, c.expected.height) << c.width << " x " << c.height;
  }
}

TEST(PageApi, FailuresAnswerZeroWithTheToolsSentence) {
  TempDir dir;
  std::string missing = dir.file("missing.iff");
  std::string damaged = dir.file("damaged.iff");
  std::string single = dir.file("single.iff");
  Bytes whole = ilbmForm(pictureFields(8, 2, 1, 0), {},
                         join({planarRow({1}, 1), planarRow({1}, 1)}));
  writeBytes(damaged, Bytes(whole.begin(), whole.end() - 3));
  // 11585 x 11585 pixels claimed (512 MiB of RGBA) in 8 KB: refused before
  // the page's pixels are allocated.
  std::string huge = dir.file("huge.iff");
  writeBytes(huge,
             ilbmForm(pictureFields(11585, 11585, 1, 1), {}, Bytes(8000)));
  // The tool's repair hint is ilbmtool's own: the page names no program.
  std::string padded = dir.file("padded.iff");
  writeBytes(padded, join({whole, Bytes(2, 0)}));
  std::string stopped = dir.file("stopped.iff");
  writeBytes(stopped, group("CAT ", "EDIT", {whole, whole}));
  Pixels row = greyRow(2, 5);
  ASSERT_EQ(
      ilbm_save_rgba(single.c_str(), row.data(), 2, 1, ILBM_PLACE_PICTURE, 1),
      1);
  int32_t size[2];
  struct Case {
    const char *what;
    std::function<bool()> failed;
    const char *sentence;
  } cases[] = {
      {"missing file",
       [&] { return !ilbm_decode_rgba(missing.c_str(), 1, size); },
       "cannot open: No such file or directory"},
      {"damaged pages", [&] { return !ilbm_pages_json(damaged.c_str()); },
       "damaged ILBM file (its chunks do not add up)"},
      {"damaged decode",
       [&] { return !ilbm_decode_rgba(damaged.c_str(), 1, size); },
       "damaged ILBM file (its chunks do not add up)"},
      {"a picture its bytes cannot hold",
       [&] { return !ilbm_decode_rgba(huge.c_str(), 1, size); },
       "the picture data is truncated: its 11585 rows need at least 278040 "
       "bytes, and the file holds 8036 from the picture's first chunk on"},
      {"bytes after the picture",
       [&] { return !ilbm_pages_json(padded.c_str()); },
       "2 bytes follow the picture"},
      {"a stopped in-place edit",
       [&] { return !ilbm_pages_json(stopped.c_str()); },
       "an in-place edit of this file was stopped before it finished (its "
       "pages may be half moved or out of order)"},
      {"replace in a single picture",
       [&] {
         return !ilbm_save_rgba(single.c_str(), row.data(), 2, 1,
                                ILBM_PLACE_REPLACE, 9);
       },
       "the file is not a multi-page (CAT) ILBM file"},
      {"delete in a single picture",
       [&] { return !ilbm_delete_page(single.c_str(), 1); },
       "the file is not a multi-page (CAT) ILBM file"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.failed());
    EXPECT_EQ(std::string(ilbm_last_error()), c.sentence);
  }
  // A call that succeeds clears the sentence.
  EXPECT_NE(ilbm_pages_json(single.c_str()), nullptr);
  EXPECT_EQ(std::string(ilbm_last_error()), "");
}

// A hostile chunk id reaches the page's message printable.
TEST(PageApi, ChunkIdsInFailuresAreShownPrintable) {
  TempDir dir;
  std::string file = dir.file("cut.iff");
  int32_t size[2];
  for (const HostileId &h : hostileIds()) {
    SCOPED_TRACE(h.what);
    writeBytes(file, pbmCutAt(h.id));
    EXPECT_EQ(ilbm_decode_rgba(file.c_str(), 1, size), nullptr);
    EXPECT_EQ(std::string(ilbm_last_error()), pbmCutRefusal(h.shown));
  }
}

// Bytes after a whole picture or CAT file (a transfer's padding) are cut
// before the page reads the file, as the other hosts cut them, with the
// note it shows; anything else is left for the filter to judge.
TEST(PageApi, BytesAfterTheWholeFileAreCutWithANote) {
  TempDir dir;
  Bytes whole = ilbmForm(pictureFields(8, 2, 1, 0), {},
                         join({planarRow({1}, 1), planarRow({0}, 1)}));
  Bytes book = group("CAT ", "ILBM", {whole, whole});
  Bytes stopped = group("CAT ", "EDIT", {whole, whole});
  struct Case {
    const char *what;
    Bytes bytes;
    std::string note;
    Bytes after;
  } cases[] = {
      {"a picture and 2 bytes", join({whole, Bytes(2, 0)}),
       "2 bytes after the picture were ignored", whole},
      {"a CAT file and 1 byte", join({book, Bytes(1, 0x1a)}),
       "1 byte after the picture was ignored", book},
      {"a whole picture", whole, "", whole},
      {"a cut picture", Bytes(whole.begin(), whole.end() - 3), "",
       Bytes(whole.begin(), whole.end() - 3)},
      {"a stopped in-place edit and a byte", join({stopped, Bytes(1, 0)}), "",
       join({stopped, Bytes(1, 0)})},
  };
  std::string clean = dir.file("clean.iff");
  writeBytes(clean, whole);
  Decoded expected = decode(clean, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = dir.file("file.iff");
    writeBytes(file, c.bytes);
    const char *note = ilbm_cut_bytes_after(file.c_str());
    ASSERT_NE(note, nullptr) << ilbm_last_error();
    EXPECT_EQ(std::string(note), c.note);
    EXPECT_EQ(readFileBytes(file), c.after);
    if (!c.note.empty()) {
      EXPECT_NE(pages(file), "");
      Decoded shown = decode(file, 1);
      EXPECT_EQ(shown.rgba, expected.rgba);
    }
  }
  // A missing file is the filter's to report.
  const char *note = ilbm_cut_bytes_after(dir.file("missing.iff").c_str());
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(std::string(note), "");
}

}  // namespace
