// Whole pictures as fltSave writes them, byte for byte.
#include <gtest/gtest.h>

#include "save_fixture.h"

namespace {

// The sizes add up by hand: 4 for the type, 28 for BMHD, 14 for CMAP and 10 for BODY make 56, the
// 0x38 in the raw FORM. Its own 8-byte header brings the file to 64.
TEST(SavePicture, TwoByOneRawAndPacked) {
  Picture p{2, 1, 1, {{0x80, 0, 0, 0}}, {0x000000, 0xffffff}};
  Bytes bmhdRaw = join({be16(2),
                        be16(1),
                        be32(0),
                        {1, 0, 0, 0},
                        be16(0),
                        {2, 1},
                        be16(2),
                        be16(1)});
  Bytes bmhdPacked = bmhdRaw;
  // Byte 10 of BMHD is the compression code, the one header byte in which the packed file differs.
  bmhdPacked[10] = 1;
  Bytes cmap = join({text("CMAP"), be32(6), {0, 0, 0, 0xff, 0xff, 0xff}});
  Bytes raw = join({text("FORM"),
                    be32(0x38),
                    text("ILBM"),
                    text("BMHD"),
                    be32(20),
                    bmhdRaw,
                    cmap,
                    text("BODY"),
                    be32(2),
                    {0x80, 0x00}});
  // The plane row 80 00 becomes one literal run, 01 80 00. The zero after it makes the chunk even
  // and is counted in its size, 4 instead of 3, so the FORM grows by 2.
  Bytes packed = join({text("FORM"),
                       be32(0x3a),
                       text("ILBM"),
                       text("BMHD"),
                       be32(20),
                       bmhdPacked,
                       cmap,
                       text("BODY"),
                       be32(4),
                       {0x01, 0x80, 0x00, 0x00}});
  EXPECT_EQ(raw.size(), 64u);
  EXPECT_EQ(pictureForm(p, false), raw);
  EXPECT_EQ(pictureForm(p, true), packed);
}

Bytes bodyOf(const Bytes &form) {
  // BODY is the last chunk: after FORM(12), BMHD(28) and CMAP if present.
  size_t at = 12 + 28;
  // A palette has at most 256 * 3 = 768 bytes, so the low two bytes of the big-endian size are
  // enough. 3 * 2^depth is even from depth 1 up, so there is no pad byte to skip.
  if (Bytes(form.begin() + at, form.begin() + at + 4) == text("CMAP"))
    at += 8 + (size_t{form[at + 6]} << 8 | form[at + 7]);
  return Bytes(form.begin() + at, form.end());
}

// The row is 2 bytes in each of the 8 planes, and two equal bytes are coded ff 00. A run carried
// across planes would join all 16 zeros into f1 00 and leave a BODY of 2 bytes.
TEST(SavePicture, PackedRowsNeverRunAcrossPlaneRows) {
  Picture zeros{16, 1, 8, {Bytes(16, 0)}, std::vector<uint32_t>(256, 0)};
  Bytes body = join({text("BODY"), be32(16)});
  for (int i = 0; i < 8; ++i) body.insert(body.end(), {0xff, 0x00});
  EXPECT_EQ(bodyOf(pictureForm(zeros, true)), body);
}

TEST(SavePicture, HeightZeroGivesAnEmptyBody) {
  TempDir dir;
  Picture p{5, 0, 4, {}, std::vector<uint32_t>(16, 0x123456)};
  PictureSave save(p, dir.file("empty.iff"), FMT_ILBM_PACKED);
  EXPECT_EQ(save.save(), STATUS_OK);
  // With no rows to write, the host must not be asked for one.
  EXPECT_EQ(save.host().getCalls(), 0);
  Bytes form = readFileBytes(dir.file("empty.iff"));
  EXPECT_EQ(bodyOf(form), join({text("BODY"), be32(0)}));
  EXPECT_EQ(form.size(), 12u + 28 + 56 + 8);
  EXPECT_EQ(Bytes(form.begin() + 4, form.begin() + 8),
            be32(static_cast<uint32_t>(form.size() - 8)));
}

TEST(SavePicture, WidthsAboveSignedSixteenBitsAreWrittenWhole) {
  // 40000 one-bit columns: 5000 bytes a plane row, the pixel row as it is.
  for (int32_t width : {40000, 65535}) {
    Picture p = randomPicture(width, 2, 1, 9);
    Bytes form = pictureForm(p, false);
    ASSERT_FALSE(form.empty()) << width;
    EXPECT_EQ(Bytes(form.begin() + 20, form.begin() + 22),
              be16(static_cast<uint32_t>(width)));
    // Plane rows are rounded up to 16-bit words: for 65535 columns 65550 >> 3 is 8193, and
    // clearing the low bit leaves 8192.
    int32_t planeRow = ((width + 15) >> 3) & ~1;
    Bytes body = bodyOf(form);
    ASSERT_EQ(body.size(), 8u + 2 * planeRow);
    for (int y = 0; y < 2; ++y)
      EXPECT_TRUE(std::equal(body.begin() + 8 + y * planeRow,
                             body.begin() + 8 + (y + 1) * planeRow,
                             p.rows[y].begin()))
          << width << " row " << y;
  }
}

TEST(SavePicture, SinglePictureCodesStartAtPositionZero) {
  TempDir dir;
  Picture p = randomPicture(3, 2, 2, 1);
  for (int32_t code : {FMT_ILBM_PACKED, FMT_ILBM_RAW}) {
    std::string name = dir.file("new" + std::to_string(code) + ".iff");
    PictureSave save(p, name, code);
    EXPECT_EQ(save.save(), STATUS_OK);
    Bytes file = readFileBytes(name);
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 4), text("FORM"));
    EXPECT_EQ(Bytes(file.begin() + 4, file.begin() + 8),
              be32(static_cast<uint32_t>(file.size() - 8)));
  }
}

// A single picture saved onto an existing file takes its place: the file is
// exactly the picture, whatever was there and however long it was.
TEST(SavePicture, SinglePictureCodesReplaceAnExistingFile) {
  TempDir dir;
  Picture p = randomPicture(30, 20, 4, 7);
  const Pages &pg = pages();
  // The raw picture takes 424 bytes, so the old files are empty, shorter and longer than it; a
  // longer one shows whether a tail is left behind. The last is a well-formed CAT, which must be
  // replaced, not given another page.
  const Bytes existing[] = {{}, Bytes(37, 0x5a), Bytes(5000, 0xa5), pg.three};
  for (int32_t code : {FMT_ILBM_PACKED, FMT_ILBM_RAW}) {
    Bytes picture = pictureForm(p, code == FMT_ILBM_PACKED);
    for (const Bytes &old : existing) {
      SCOPED_TRACE(testing::Message()
                   << "code " << code << ", " << old.size() << " bytes");
      std::string name = dir.file("old.iff");
      writeFileBytes(name, old);
      PictureSave save(p, name, code);
      EXPECT_EQ(save.save(), STATUS_OK);
      EXPECT_EQ(readFileBytes(name), picture);
    }
  }
}

}  // namespace
