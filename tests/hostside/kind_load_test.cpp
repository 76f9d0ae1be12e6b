// The hosts' own reader of the other IFF kinds on small files of the kinds'
// writers (support/iff_kinds.h), byte-edited: each refusal in the sentence
// every host shows (files cut short and damaged ByteRun1 data among them),
// the pixels of the rarer header fields (no CMAP, a transparent colour, the
// pixel aspect, bytes beyond the planes), the chunks of a vertically coded
// BODY, what the scan notes, and frames that show as the filter shows the
// same planes in a FORM ILBM.
#include "hostside/kinds/kind_load.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "hostside/driver/load_page.h"
#include "hostside/error/host_error.h"
#include "hostside/pages/kind_fallback.h"
#include "hostside/pixels/rgba_rows.h"
#include "support/byte_edits.h"
#include "support/iff_kinds.h"
#include "support/ilbm_pictures.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// The rows as RGBA, expanded as every host expands them.
class RgbaCollector : public RowSink {
 public:
  void begin(const PictureHeader &header) override {
    header_ = header;
    expansion_ = rgbaExpansionOf(header);
  }
  void writeRow(const uint8_t *row) override {
    size_t at = rgba_.size();
    rgba_.resize(at + 4 * size_t(header_.width));
    expandToRgba(expansion_, row, rgba_.data() + at, 4);
  }
  void finish() override {}
  const PictureHeader &header() const { return header_; }
  const Bytes &rgba() const { return rgba_; }

 private:
  PictureHeader header_;
  RgbaExpansion expansion_;
  Bytes rgba_;
};

struct Shown {
  std::string refusal;  // empty when every row was decoded
  PictureHeader header;
  Bytes rgba;
  std::vector<std::string> notes;
};

Shown byKindReader(const Bytes &file, bool opaque = false) {
  TempDir dir;
  std::string path = dir.file("picture.lbm");
  writeFileBytes(path, file);
  Shown shown;
  IffFile iff(path);
  std::optional<KindPicture> picture = scanKind(iff);
  if (!picture) {
    shown.refusal = "(not a picture of the reader's kinds)";
    return shown;
  }
  shown.notes = kindNotes(*picture);
  RgbaCollector sink;
  try {
    loadKind(iff, *picture, sink, opaque);
  } catch (const HostError &e) {
    shown.refusal = e.what();
  }
  shown.header = sink.header();
  shown.rgba = sink.rgba();
  return shown;
}

Bytes edited(Bytes file, const char *edits) {
  std::string problem = applyByteEdits(file, edits);
  EXPECT_EQ(problem, "") << edits;
  return file;
}

// The file's first `length` bytes, as from a download that stopped.
Bytes upTo(Bytes file, size_t length) {
  file.resize(length);
  return file;
}

// `form` with `extra` chunks after its own, its size made to fit.
Bytes withChunks(Bytes form, std::initializer_list<Bytes> extra) {
  for (const Bytes &chunk : extra)
    form.insert(form.end(), chunk.begin(), chunk.end());
  Bytes size = be32(uint32_t(form.size() - 8));
  std::copy(size.begin(), size.end(), form.begin() + 4);
  return form;
}

// An ANIM of the one frame `ilbm`.
Bytes animOf(const Bytes &ilbm) {
  return chunk("FORM", join({text("ANIM"), ilbm}));
}

// In the writers' files the BMHD's data begins at byte 20: width 20,
// height 22, planes 28, masking 29, compression 30, transparent colour 32,
// aspect 34 and 35; the CMAP follows at 40. In an ANIM the first frame's
// BMHD data begins at byte 32.
constexpr const char *kNoCmap = "40=434d4150=414e4e4f";  // CMAP becomes ANNO

KindSource chunky() { return kindSource(20, 6, 8, false); }
KindSource fourColours() { return kindSource(20, 6, 2, false); }
KindSource masked() { return kindSource(20, 6, 3, true); }

Bytes pbm() { return pbmFile(chunky(), 0); }
Bytes acbm() { return acbmFile(fourColours()); }
Bytes maskedIlbm() { return ilbmKindFile(masked(), 1); }

// A HAM frame of `planes` planes, ByteRun1.
Bytes hamAnim(uint8_t planes) {
  KindSource source = kindSource(20, 6, planes, false);
  source.camg = kCamgHam;
  return animFile(source, 1, 2);
}

// A PBM of 4 x `height` pixels, no CMAP, its BODY of ByteRun1 records as
// given.
Bytes packedPbm(const Bytes &body, uint16_t height = 1) {
  return group("FORM", "PBM ",
               {bmhd(pictureFields(4, height, 8, 1)), chunk("BODY", body)});
}

struct Refusal {
  const char *name;
  Bytes (*file)();
  const char *edits;
  const char *words;  // the whole sentence
};

const Refusal kRefusals[] = {
    {"short_bmhd", pbm, "16=00000014=00000013",
     "the PBM picture has no BMHD chunk"},
    {"no_abit", acbm, "60=41424954=414e4e4f",
     "the ACBM picture has no ABIT chunk"},
    {"no_columns", pbm, "20=0014=0000", "the picture is empty (0 x 6 pixels)"},
    {"no_rows", acbm, "22=0006=0000", "the picture is empty (20 x 0 pixels)"},
    {"too_wide", pbm, "20=0014=fa01",
     "the picture is too large: 64001 x 6 pixels, more than 64000 on a side"},
    {"too_tall", acbm, "22=0006=fa01",
     "the picture is too large: 20 x 64001 pixels, more than 64000 on a side"},
    {"too_many_bytes", pbm, "20=0014=fa00 22=0006=fa00",
     "the picture is too large: 64000 x 64000 pixels of 8 planes take more "
     "than 2147483647 bytes"},
    // As the filter holds HAM rows: 24 bits a pixel, not 6.
    {"ham_rows_held_as_24_bits", [] { return hamAnim(6); },
     "32=0014=fa00 34=0006=2ee0",
     "the picture is too large: 64000 x 12000 pixels of 24-bit colour take "
     "more than 2147483647 bytes"},
    {"ham_of_7_planes", [] { return hamAnim(7); }, "",
     "cannot convert a HAM picture of 7 bitplanes of this kind: only HAM of "
     "up to 6 planes and HAM8 are understood"},
    {"no_planes", pbm, "28=08=00",
     "cannot convert a picture of 0 bitplanes: only 1 to 8, and 3 x N up to "
     "24, are understood for this kind"},
    // Nine planes are true colour of 3 bits each; ten are not.
    {"ten_planes", acbm, "28=02=0a",
     "cannot convert a picture of 10 bitplanes: only 1 to 8, and 3 x N up "
     "to 24, are understood for this kind"},
    {"pbm_of_nine_planes", pbm, "28=08=09",
     "cannot convert a picture of 9 bitplanes: only 1 to 8, and 3 x N up to "
     "24, are understood for this kind"},
    {"pbm_of_vertical_coding", pbm, "30=00=02",
     "compression type 2 is not supported for PBM pictures"},
    {"acbm_of_byterun1", acbm, "30=00=01",
     "compression type 1 is not supported for ACBM pictures"},
    {"mask_plane_of_compression_3", maskedIlbm, "30=01=03",
     "compression type 3 is not supported for ILBM pictures"},
    // The PBM's BMHD data begins at byte 20, its CMAP at 40, its BODY's
    // data at 824; the ANIM's first frame at 12, its BODY's data at 836.
    {"pbm_cut_in_its_bmhd", [] { return upTo(pbm(), 30); }, "",
     "damaged or truncated PBM file: its BMHD chunk records 20 bytes, only 10 "
     "of them are there"},
    {"pbm_cut_before_its_body", [] { return upTo(pbm(), 816); }, "",
     "damaged or truncated PBM file: its FORM chunk records 936 bytes, only "
     "808 of them are there"},
    {"pbm_cut_in_its_body", [] { return upTo(pbm(), 914); }, "",
     "damaged or truncated PBM file: its BODY chunk records 120 bytes, only "
     "90 of them are there"},
    {"anim_cut_before_its_first_body",
     [] { return upTo(animFile(chunky(), 0, 2), 828); }, "",
     "damaged or truncated ANIM file: its FORM chunk records 1008 bytes, only "
     "808 of them are there"},
    {"anim_cut_in_its_first_body",
     [] { return upTo(animFile(chunky(), 0, 2), 978); }, "",
     "damaged or truncated ANIM file: its BODY chunk records 192 bytes, only "
     "142 of them are there"},
    // A DEEP cut in a chunk whose id is no text: the id escaped.
    {"deep_cut_in_a_chunk_of_no_text",
     [] {
       return join({text("FORM"), be32(20), text("DEEP"),
                    Bytes{'q', 0xc0, 0, 3}, be32(64), Bytes(8)});
     },
     "",
     "damaged or truncated DEEP file: its q\\xc0\\x00\\x03 chunk records 64 "
     "bytes, only 8 of them are there"},
    {"copy_past_the_body",
     [] {
       return packedPbm({0x05, 1, 2, 3});
     },
     "", "damaged or truncated picture data (0 of 1 rows decoded)"},
    {"run_without_its_byte",
     [] {
       return packedPbm({0x01, 1, 2, 0xfe});
     },
     "", "damaged or truncated picture data (0 of 1 rows decoded)"},
};

std::ostream &operator<<(std::ostream &out, const Refusal &r) {
  return out << r.name;
}

class KindRefusals : public testing::TestWithParam<Refusal> {};

TEST_P(KindRefusals, SayWhyAndHandOverNoRow) {
  const Refusal &r = GetParam();
  Shown shown = byKindReader(edited(r.file(), r.edits));
  EXPECT_EQ(shown.refusal, r.words);
  EXPECT_TRUE(shown.rgba.empty()) << "rows were handed over";
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindRefusals, testing::ValuesIn(kRefusals),
                         [](const auto &info) { return info.param.name; });

// The colours of a picture without a CMAP: 2^planes gray levels.
void grayLevels(KindSource &s) {
  s.cmap.clear();
  uint32_t top = (1u << s.planes) - 1;
  for (uint32_t v = 0; v <= top; ++v) {
    uint8_t level = uint8_t(v * 255 / top);
    s.cmap.insert(s.cmap.end(), {level, level, level});
  }
}

struct Accepted {
  const char *name;
  KindSource (*source)();
  Bytes (*file)(const KindSource &);
  const char *edits;
  bool opaque;
  // The source turned into what is shown (nothing: the source as it is).
  void (*shows)(KindSource &);
  uint8_t xAspect = 0, yAspect = 0;  // the header's; 0 for square pixels
};

Bytes pbmOf(const KindSource &s) { return pbmFile(s, 0); }
Bytes ilbmOf(const KindSource &s) { return ilbmKindFile(s, 0); }

const Accepted kAccepted[] = {
    {"pbm_without_cmap_is_gray", chunky, pbmOf, kNoCmap, false, grayLevels},
    {"pbm_bytes_keep_only_their_planes", chunky, pbmOf,
     "28=08=04 40=434d4150=414e4e4f", false,
     [](KindSource &s) {
       for (uint32_t &v : s.values) v &= 0x0f;
       s.planes = 4;
       grayLevels(s);
     }},
    {"acbm_without_cmap_is_gray", fourColours, acbmFile, kNoCmap, false,
     grayLevels},
    {"mask_plane_over_gray", masked, ilbmOf, kNoCmap, false, grayLevels},
    {"transparent_colour", fourColours, acbmFile, "29=00=02 32=0000=0003",
     false,
     [](KindSource &s) {
       for (uint32_t v : s.values) s.mask.push_back(v != 3);
     }},
    {"transparent_colour_beyond_the_colours", fourColours, acbmFile,
     "29=00=02 32=0000=0004", false, nullptr},
    {"transparent_colour_opaque", fourColours, acbmFile,
     "29=00=02 32=0000=0003", true, nullptr},
    {"gray_transparent_colour", chunky, pbmOf,
     "29=00=02 32=0000=0007 40=434d4150=414e4e4f", false,
     [](KindSource &s) {
       grayLevels(s);
       for (uint32_t v : s.values) s.mask.push_back(v != 7);
     }},
    {"pixels_taller_than_wide", chunky, pbmOf, "34=0101=0a0b", false, nullptr,
     10, 11},
    {"an_aspect_of_0_is_square", fourColours, acbmFile, "34=0101=000b", false,
     nullptr},
    // Larger than the reader's buffers: ByteRun1 records cut by the end of
    // a read, and ACBM planes read in more than one band of rows.
    {"pbm_runs_longer_than_a_read",
     [] { return kindSource(1000, 300, 8, false); },
     [](const KindSource &s) { return pbmFile(s, 1); }, "", false, nullptr},
    {"acbm_taller_than_a_band", [] { return kindSource(1000, 300, 8, false); },
     acbmFile, "", false, nullptr},
    // The BMHD and the BODY whole, a chunk after them cut.
    {"cut_after_the_body", chunky,
     [](const KindSource &s) {
       return upTo(withChunks(pbmFile(s, 0), {chunk("ANNO", Bytes(10))}), 950);
     },
     "", false, nullptr},
};

std::ostream &operator<<(std::ostream &out, const Accepted &a) {
  return out << a.name;
}

class KindPixels : public testing::TestWithParam<Accepted> {};

TEST_P(KindPixels, ShowWhatTheHeaderSays) {
  const Accepted &a = GetParam();
  KindSource source = a.source();
  Shown shown = byKindReader(edited(a.file(source), a.edits), a.opaque);
  ASSERT_EQ(shown.refusal, "");
  if (a.shows) a.shows(source);
  EXPECT_EQ(shown.rgba, expectedRgba(source));
  EXPECT_EQ(shown.header.xAspect, a.xAspect);
  EXPECT_EQ(shown.header.yAspect, a.yAspect);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindPixels, testing::ValuesIn(kAccepted),
                         [](const auto &info) { return info.param.name; });

// Records as some writers put them: a no-op record (-128) between them
// changes nothing, and a record may go on from one row into the next.
TEST(KindByteRun1, RecordsOfOtherWriters) {
  struct Case {
    const char *name;
    Bytes body;
    uint16_t height;
    Bytes values;  // gray levels, one a pixel
  } cases[] = {
      {"no-op between records",
       {0x80, 0x03, 10, 20, 30, 40},
       1,
       {10, 20, 30, 40}},
      {"run into the next row",
       {0xfb, 50, 0x01, 60, 70},
       2,
       {50, 50, 50, 50, 50, 50, 60, 70}},
      {"literal into the next row",
       {0x05, 1, 2, 3, 4, 5, 6, 0xff, 9},
       2,
       {1, 2, 3, 4, 5, 6, 9, 9}},
  };
  for (const Case &c : cases) {
    Shown shown = byKindReader(packedPbm(c.body, c.height));
    ASSERT_EQ(shown.refusal, "") << c.name;
    Bytes rgba;
    for (uint8_t v : c.values) rgba.insert(rgba.end(), {v, v, v, 255});
    EXPECT_EQ(shown.rgba, rgba) << c.name;
  }
}

// A vertically coded ILBM of 16 x 2 pixels, one plane, no CMAP, whose BODY
// holds `chunks`.
Bytes verticalIlbm(std::initializer_list<Bytes> chunks) {
  return ilbmForm(pictureFields(16, 2, 1, 2), {}, join(chunks));
}

// The plane's data: the word 0x1234 repeated down its one column.
const Bytes kVdat = {0, 3, 2, 0x12, 0x34};

TEST(KindVertical, ReadsTheVdatChunksWithinTheBody) {
  // Another chunk first; the VDAT's odd size unpadded at the BODY's end.
  Shown shown = byKindReader(
      verticalIlbm({chunk("XTRA", {1}), join({text("VDAT"), be32(5), kVdat})}));
  ASSERT_EQ(shown.refusal, "");
  Bytes row;
  for (int x = 0; x < 16; ++x) {
    uint8_t level = (0x1234 >> (15 - x)) & 1 ? 255 : 0;
    row.insert(row.end(), {level, level, level, 255});
  }
  EXPECT_EQ(shown.rgba, join({row, row}));

  Shown past = byKindReader(verticalIlbm({chunkWithSize("VDAT", 9, kVdat)}));
  EXPECT_EQ(past.refusal,
            "damaged or truncated picture data (0 of 1 planes decoded from "
            "VDAT chunks)");
}

// What the scan finds and notes of a file, or that it is none of its kinds.
TEST(KindScan, NotesWhatItLeavesOut) {
  Shown one = byKindReader(animOf(ilbmKindFile(chunky(), 1)));
  EXPECT_EQ(one.refusal, "");
  EXPECT_EQ(one.notes, std::vector<std::string>{
                           "an animation of 1 frame; showing the first"});

  Shown changing = byKindReader(withChunks(pbm(), {chunk("PCHG", Bytes(20))}));
  EXPECT_EQ(changing.refusal, "");
  EXPECT_EQ(changing.notes, std::vector<std::string>{perLinePaletteNote()});

  // Of two CAMGs the last is the picture's, as the filter takes it: here a
  // HAM mode on 3 planes (HAM6 with its top planes clear, so palette codes
  // alone) after a plain one, and the other way round.
  Bytes hamLast = withChunks(maskedIlbm(), {camg(0), camg(kCamgHam)});
  Bytes plainLast = withChunks(maskedIlbm(), {camg(kCamgHam), camg(0)});
  EXPECT_EQ(byKindReader(hamLast).refusal, "");
  EXPECT_TRUE(byKindReader(hamLast, true).header.holdAndModify);
  EXPECT_FALSE(byKindReader(plainLast, true).header.holdAndModify);

  // An ANIM led by a sound is no animation of pictures.
  Shown sound =
      byKindReader(animOf(group("FORM", "8SVX", {chunk("BODY", Bytes(8))})));
  EXPECT_EQ(sound.refusal, "(not a picture of the reader's kinds)");
}

// The hosts count a picture of the reader's as one page, where the filter
// would refuse the file.
TEST(KindPages, APictureOfTheReadersIsOnePage) {
  TempDir dir;
  std::string path = dir.file("picture.lbm");
  writeFileBytes(path, acbm());
  EXPECT_EQ(pageCountOf(IffFile(path)), 1);
}

// A frame shows as the filter shows the same planes in a FORM ILBM, for
// the display modes and colour maps the other tests leave out.
struct Mode {
  const char *name;
  uint8_t planes;
  uint32_t camg;
  size_t colours;  // the CMAP's, 0 for none
};

const Mode kModes[] = {
    {"ham6_without_cmap", 6, kCamgHam, 0},
    {"ham8_without_cmap", 8, kCamgHam, 0},
    {"gray_without_cmap", 3, 0, 0},
    {"halfbrite_bit_on_5_planes", 5, kCamgExtraHalfbrite, 16},
    {"ham_and_halfbrite_bits", 6, kCamgHam | kCamgExtraHalfbrite, 16},
};

std::ostream &operator<<(std::ostream &out, const Mode &m) {
  return out << m.name;
}

Bytes byFilter(const std::string &path) {
  RgbaCollector sink;
  try {
    IffFile file(path);
    loadPage(file, describePage(file, 1), sink, pageExtrasOf(file, 1, false));
  } catch (const HostError &e) {
    ADD_FAILURE() << "the filter refused: " << e.what();
  }
  return sink.rgba();
}

// The filter takes the gray levels of a HAM picture without a CMAP from the
// kernel, which may round them to the nearest (the contrary kernel does);
// the reader, with no kernel, rounds down as hostside's gray levels do.
int grayRoundingSlack(const Mode &m) {
  bool nearest = vxKernelChoices() & VX_CHOICE_GRAY_ROUNDS_TO_NEAREST;
  return nearest && m.colours == 0 && (m.camg & kCamgHam) ? 1 : 0;
}

class KindModes : public testing::TestWithParam<Mode> {};

TEST_P(KindModes, AFrameShowsAsTheFilterShowsItsPlanes) {
  const Mode &m = GetParam();
  KindSource source = kindSource(21, 4, m.planes, false);
  source.camg = m.camg;
  source.cmap.resize(3 * m.colours);  // none: no CMAP chunk
  Bytes ilbm = ilbmKindFile(source, 1);
  TempDir dir;
  writeFileBytes(dir.file("frame.iff"), ilbm);
  Shown shown = byKindReader(animOf(ilbm));
  EXPECT_EQ(shown.refusal, "");
  Bytes filter = byFilter(dir.file("frame.iff"));
  ASSERT_EQ(shown.rgba.size(), filter.size());
  int slack = grayRoundingSlack(m);
  for (size_t i = 0; i < filter.size(); ++i)
    ASSERT_LE(std::abs(shown.rgba[i] - filter[i]), slack) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindModes, testing::ValuesIn(kModes),
                         [](const auto &info) { return info.param.name; });

}  // namespace
