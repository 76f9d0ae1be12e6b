// The IFF picture kinds the hosts' own reader decodes (PBM, ACBM, ILBM with
// vertical coding or a mask plane, an ANIM's first frame) show the same
// pixels in ilbmtool decode, the gdk-pixbuf loader and the web module's C
// interface: the pixels written, and the pixels ffmpeg and netpbm's
// ilbmtoppm read from the same file where they are installed; so do ILBM
// pictures whose colours change from line to line. A damaged file of each
// kind fails in every host with the same sentence.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "host_decoders.h"
#include "support/iff_kinds.h"
#include "support/line_palette_files.h"
#include "support/temp_dir.h"
#include "support/true_colour_files.h"
#include "wasm/page_api.h"

namespace {

struct LoaderEnvironment : testing::Environment {
  void SetUp() override {
    setenv("GDK_PIXBUF_MODULE_FILE", PIXBUF_TEST_LOADER_CACHE, 1);
    // gdk-pixbuf picks a loader by the MIME type: ours knows ACBM and ANIM.
    setenv("XDG_DATA_HOME", PIXBUF_TEST_XDG_DATA_HOME, 1);
  }
};
const testing::Environment *const kEnvironment =
    testing::AddGlobalTestEnvironment(new LoaderEnvironment);

enum class Kind { Pbm, Acbm, Ilbm, Anim };

struct Case {
  const char *name;
  Kind kind;
  uint16_t width, height;
  uint8_t planes;
  uint8_t compression;  // PBM 0 or 1; ILBM and ANIM 0, 1 or 2
  bool mask;
};

const Case kCases[] = {
    {"pbm_raw_8_planes", Kind::Pbm, 33, 7, 8, 0, false},
    {"pbm_byterun1_8_planes", Kind::Pbm, 64, 5, 8, 1, false},
    {"pbm_byterun1_1_plane_odd", Kind::Pbm, 17, 3, 1, 1, false},
    {"acbm_1_plane_odd", Kind::Acbm, 17, 4, 1, 0, false},
    {"acbm_8_planes", Kind::Acbm, 40, 3, 8, 0, false},
    {"acbm_5_planes", Kind::Acbm, 33, 2, 5, 0, false},
    {"acbm_masked_odd", Kind::Acbm, 17, 3, 3, 0, true},
    {"vertical_1_plane", Kind::Ilbm, 16, 5, 1, 2, false},
    {"vertical_1_plane_masked_odd", Kind::Ilbm, 45, 3, 1, 2, true},
    {"vertical_8_planes_odd", Kind::Ilbm, 37, 6, 8, 2, false},
    {"vertical_with_mask", Kind::Ilbm, 21, 3, 4, 2, true},
    {"mask_raw_1_plane", Kind::Ilbm, 17, 3, 1, 0, true},
    {"mask_byterun1_8_planes", Kind::Ilbm, 35, 4, 8, 1, true},
    {"anim_byterun1_8_planes", Kind::Anim, 19, 3, 8, 1, false},
    {"anim_raw_1_plane", Kind::Anim, 16, 2, 1, 0, false},
    {"anim_vertical_masked", Kind::Anim, 23, 4, 3, 2, true},
};

std::ostream &operator<<(std::ostream &out, const Case &c) {
  return out << c.name;
}

constexpr int kAnimFrames = 3;

Bytes fileOf(const Case &c, const KindSource &source) {
  switch (c.kind) {
    case Kind::Pbm:
      return pbmFile(source, c.compression);
    case Kind::Acbm:
      return acbmFile(source);
    case Kind::Ilbm:
      return ilbmKindFile(source, c.compression);
    case Kind::Anim:
      break;
  }
  return animFile(source, c.compression, kAnimFrames);
}

bool onPath(const char *tool) {
  gchar *found = g_find_program_in_path(tool);
  g_free(found);
  return found != nullptr;
}

// Runs `args` (no quoting needed: temporary names and fixed words) with
// standard output into `out`; whether it succeeded.
bool run(const std::vector<std::string> &args, const std::string &out) {
  std::string command;
  for (const std::string &a : args) command += "'" + a + "' ";
  return std::system((command + ">'" + out + "' 2>/dev/null").c_str()) == 0;
}

// The same with standard error into `err`.
bool runWithErrors(const std::vector<std::string> &args, const std::string &out,
                   const std::string &err) {
  std::string command;
  for (const std::string &a : args) command += "'" + a + "' ";
  return std::system((command + ">'" + out + "' 2>'" + err + "'").c_str()) == 0;
}

std::string textOf(const std::string &path) {
  Bytes bytes = readFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string outputOf(const std::vector<std::string> &args,
                     const std::string &out, bool *ok) {
  *ok = run(args, out);
  Bytes bytes = readFileBytes(out);
  return std::string(bytes.begin(), bytes.end());
}

// A PAM of RGB or RGB_ALPHA tuples, or a P6 PPM, as RGBA.
Rgba fromNetpbm(const std::string &bytes) {
  Rgba picture;
  std::istringstream in(bytes);
  std::string word;
  int depth = 3, maxval = 0;
  in >> word;
  if (word == "P6") {
    in >> picture.width >> picture.height >> maxval;
    in.get();
  } else {
    while (in >> word && word != "ENDHDR") {
      if (word == "WIDTH") in >> picture.width;
      if (word == "HEIGHT") in >> picture.height;
      if (word == "DEPTH") in >> depth;
      if (word == "MAXVAL") in >> maxval;
      if (word == "TUPLTYPE") in >> word;
    }
    in.get();
  }
  size_t count = size_t(picture.width) * size_t(picture.height);
  size_t start = size_t(in.tellg());
  // One byte a sample; below 255 (ilbmtoppm's 4-bit RGBN) scaled to 8 bits.
  if (maxval < 1 || maxval > 255 ||
      bytes.size() < start + count * size_t(depth))
    return {};
  auto scaled = [maxval](char v) {
    return uint8_t((uint8_t(v) * 255 + maxval / 2) / maxval);
  };
  for (size_t i = 0; i < count; ++i) {
    const char *p = bytes.data() + start + i * size_t(depth);
    picture.pixels.insert(picture.pixels.end(),
                          {scaled(p[0]), scaled(p[1]), scaled(p[2]),
                           uint8_t(depth == 4 ? scaled(p[3]) : 255)});
  }
  return picture;
}

Rgba byIlbmtool(const std::string &path) {
  bool ok = false;
  std::string pam =
      outputOf({ILBMTOOL_PATH, "decode", "--format", "pam", path, "-"},
               path + ".pam", &ok);
  EXPECT_TRUE(ok);
  return fromNetpbm(pam);
}

Rgba byFfmpeg(const std::string &path) {
  bool ok = false;
  std::string raw = outputOf({"ffmpeg", "-v", "error", "-i", path, "-frames:v",
                              "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"},
                             path + ".rgba", &ok);
  EXPECT_TRUE(ok) << "ffmpeg refused " << path;
  return {0, 0, Bytes(raw.begin(), raw.end())};
}

// ilbmtoppm's colours, with the alpha of its mask file where there is one.
Rgba byNetpbm(const std::string &path, const TempDir &dir, bool mask) {
  std::string maskFile = dir.file("mask.pbm");
  std::vector<std::string> args = {"ilbmtoppm"};
  if (mask) args.insert(args.end(), {"-maskfile", maskFile});
  args.push_back(path);
  bool ok = false;
  Rgba picture = fromNetpbm(outputOf(args, dir.file("netpbm.ppm"), &ok));
  EXPECT_TRUE(ok) << "ilbmtoppm refused " << path;
  if (!mask || !ok) return picture;
  Bytes maskBytes = readFileBytes(maskFile);
  std::string pbm(maskBytes.begin(), maskBytes.end());
  std::istringstream in(pbm);
  std::string magic;
  int width = 0, height = 0;
  in >> magic >> width >> height;
  in.get();
  size_t start = size_t(in.tellg()), rowBytes = size_t(width + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // A set bit (black) where the picture shows.
      uint8_t bits = uint8_t(pbm[start + size_t(y) * rowBytes + size_t(x / 8)]);
      bool shows = (bits >> (7 - x % 8)) & 1;
      picture.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] =
          shows ? 255 : 0;
    }
  return picture;
}

class KindsAgree : public testing::TestWithParam<Case> {};

TEST_P(KindsAgree, InEveryHostAndWithThePeers) {
  const Case &c = GetParam();
  KindSource source = kindSource(c.width, c.height, c.planes, c.mask);
  TempDir dir;
  std::string path = dir.file("picture.lbm");
  writeFileBytes(path, fileOf(c, source));
  Rgba expected{c.width, c.height, expectedRgba(source)};

  EXPECT_EQ(byIlbmtool(path), expected) << "ilbmtool";
  EXPECT_EQ(decodedByLoader(path), expected) << "loader";
  EXPECT_EQ(decodedByModule(path), expected) << "module";
  // ffmpeg 5.1 decodes the first VDAT chunk into every plane, and reads no
  // vertically coded ANIM: it agrees on a FORM ILBM of one plane, unmasked.
  bool ffmpegReads =
      c.compression != 2 || (c.kind == Kind::Ilbm && c.planes == 1 && !c.mask);
  if (ffmpegReads && onPath("ffmpeg")) {
    EXPECT_EQ(byFfmpeg(path).pixels, expected.pixels) << "ffmpeg";
  }
  // ilbmtoppm reads PBM of 8 planes only, and its rows unpadded: the even
  // widths agree.
  bool netpbmReads =
      (c.kind == Kind::Pbm && c.planes == 8 && c.width % 2 == 0) ||
      (c.kind == Kind::Ilbm && c.compression != 2);
  if (netpbmReads && onPath("ilbmtoppm")) {
    EXPECT_EQ(byNetpbm(path, dir, c.mask), expected) << "ilbmtoppm";
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindsAgree, testing::ValuesIn(kCases),
                         [](const auto &info) { return info.param.name; });

// A file of each kind whose BMHD claims more rows than it stores.
struct Damaged {
  const char *name;
  Case picture;
  uint16_t claimedHeight;
  const char *words;  // what every host says
};

const Damaged kDamaged[] = {
    {"pbm_runs_end_early",
     {"", Kind::Pbm, 20, 4, 8, 1, false},
     8,
     "damaged or truncated picture data (4 of 8 rows decoded)"},
    {"acbm_planes_too_short",
     {"", Kind::Acbm, 17, 4, 5, 0, false},
     9,
     "the picture data is truncated: its 9 rows need at least"},
    {"vertical_planes_too_short",
     {"", Kind::Ilbm, 16, 4, 3, 2, false},
     6,
     "0 of 3 planes decoded from VDAT chunks"},
    {"masked_rows_too_few",
     {"", Kind::Ilbm, 17, 3, 2, 0, true},
     5,
     "the picture data is truncated: its 5 rows need at least"},
    {"anim_frame_ends_early",
     {"", Kind::Anim, 19, 3, 8, 1, false},
     6,
     "damaged or truncated picture data (3 of 6 rows decoded)"},
};

std::ostream &operator<<(std::ostream &out, const Damaged &d) {
  return out << d.name;
}

// Where the BMHD's height lies: after "FORM" size type "BMHD" size and the
// width, inside the ANIM's first FORM for an animation.
constexpr size_t kHeightAt = 22;
constexpr size_t kFrameHeightAt = 34;

// `file` refused by ilbmtool decode (writing nothing), the loader and the
// module, each saying `words`.
void expectRefusedEverywhere(const Bytes &file, const std::string &words) {
  TempDir dir;
  std::string path = dir.file("refused.lbm");
  writeFileBytes(path, file);
  EXPECT_FALSE(runWithErrors({ILBMTOOL_PATH, "decode", path, dir.file("o.png")},
                             dir.file("out"), dir.file("err")));
  EXPECT_THAT(textOf(dir.file("err")), testing::HasSubstr(words));
  EXPECT_FALSE(fileExists(dir.file("o.png")));
  GError *error = nullptr;
  EXPECT_EQ(gdk_pixbuf_new_from_file(path.c_str(), &error), nullptr);
  EXPECT_THAT(error ? error->message : "", testing::HasSubstr(words));
  g_clear_error(&error);
  int32_t size[2] = {0, 0};
  EXPECT_EQ(ilbm_decode_rgba(path.c_str(), 1, size), nullptr);
  EXPECT_THAT(ilbm_last_error(), testing::HasSubstr(words));
}

class KindsDamaged : public testing::TestWithParam<Damaged> {};

TEST_P(KindsDamaged, FailInEveryHostWithTheSameSentence) {
  const Damaged &d = GetParam();
  KindSource source = kindSource(d.picture.width, d.picture.height,
                                 d.picture.planes, d.picture.mask);
  Bytes file = fileOf(d.picture, source);
  size_t at = d.picture.kind == Kind::Anim ? kFrameHeightAt : kHeightAt;
  file[at] = uint8_t(d.claimedHeight >> 8);
  file[at + 1] = uint8_t(d.claimedHeight);
  expectRefusedEverywhere(file, d.words);
}

INSTANTIATE_TEST_SUITE_P(Kinds, KindsDamaged, testing::ValuesIn(kDamaged),
                         [](const auto &info) { return info.param.name; });

// A HAM (of fewer planes than HAM6 too) or Extra Halfbrite first frame
// shows as the filter shows the same planes in a FORM ILBM; with a mask
// plane, the same colours under the mask's alpha.
TEST(KindsModes, AFrameShowsAsTheFilterShowsThePicture) {
  constexpr uint32_t kHam = 0x800, kHalfbrite = 0x80;  // CAMG modes
  struct Mode {
    uint32_t camg;
    uint8_t planes;
  } modes[] = {{kHam, 5}, {kHam, 6}, {kHam, 8}, {kHalfbrite, 6}};
  for (const Mode &mode : modes) {
    SCOPED_TRACE(int(mode.planes));
    TempDir dir;
    KindSource source = kindSource(37, 4, mode.planes, false);
    source.camg = mode.camg;
    // Extra Halfbrite makes colours 32 to 63 of a CMAP of 32.
    constexpr size_t kBrightColours = 32;
    if (mode.camg == kHalfbrite) source.cmap.resize(3 * kBrightColours);
    writeFileBytes(dir.file("ham.iff"), ilbmKindFile(source, 1));
    Rgba byFilter = decodedByModule(dir.file("ham.iff"));
    std::string anim = dir.file("ham.anim");
    writeFileBytes(anim, animFile(source, 1, 2));
    EXPECT_EQ(byIlbmtool(anim), byFilter) << "ilbmtool";
    EXPECT_EQ(decodedByLoader(anim), byFilter) << "loader";
    EXPECT_EQ(decodedByModule(anim), byFilter) << "module";

    KindSource masked = kindSource(37, 4, mode.planes, true);
    masked.camg = mode.camg;
    masked.cmap = source.cmap;
    writeFileBytes(anim, animFile(masked, 2, 2));
    Rgba expected = byFilter;
    for (size_t i = 0; i < masked.mask.size(); ++i)
      expected.pixels[4 * i + 3] = masked.mask[i] ? 255 : 0;
    EXPECT_EQ(decodedByModule(anim), expected) << "masked";
  }
}

// A batch writes each kind to every output format: PNG (read back through
// gdk-pixbuf), PAM with the mask's alpha, PPM with the colours alone.
TEST(KindsBatch, WritesEveryKindToEveryFormat) {
  TempDir dir;
  KindSource plain = kindSource(18, 3, 8, false);
  KindSource masked = kindSource(13, 5, 2, true);
  writeFileBytes(dir.file("a.lbm"), pbmFile(plain, 1));
  writeFileBytes(dir.file("b.iff"), ilbmKindFile(masked, 0));
  KindSource opaque = masked;
  opaque.mask.clear();
  for (const char *format : {"png", "pam", "ppm"}) {
    SCOPED_TRACE(format);
    std::string out = dir.file(format);
    EXPECT_TRUE(run({ILBMTOOL_PATH, "decode", "-q", "-o", out, "--format",
                     format, dir.file("a.lbm"), dir.file("b.iff")},
                    dir.file("log")));
    std::string a = out + "/a." + format, b = out + "/b." + format;
    bool png = std::string(format) == "png";
    Rgba shownA = png ? decodedByLoader(a) : fromNetpbm(textOf(a));
    Rgba shownB = png ? decodedByLoader(b) : fromNetpbm(textOf(b));
    EXPECT_EQ(shownA, (Rgba{18, 3, expectedRgba(plain)}));
    bool alpha = std::string(format) != "ppm";
    EXPECT_EQ(shownB, (Rgba{13, 5, expectedRgba(alpha ? masked : opaque)}));
  }
}

// gdk-pixbuf chooses a loader by the MIME type: with the loader's rule,
// every kind is image/x-ilbm by its bytes alone, and by the name *.lbm.
TEST(KindsMime, EveryKindIsAnIlbmImage) {
  KindSource source = kindSource(16, 2, 2, false);
  const Bytes files[] = {pbmFile(source, 1), acbmFile(source),
                         animFile(source, 1, 2)};
  for (const Bytes &file : files)
    for (const char *name : {static_cast<const char *>("picture.lbm"),
                             static_cast<const char *>(nullptr)}) {
      gboolean uncertain = FALSE;
      gchar *type =
          g_content_type_guess(name, file.data(), file.size(), &uncertain);
      EXPECT_STREQ(type, "image/x-ilbm") << (name ? name : "(bytes only)");
      g_free(type);
    }
}

// --opaque drops the mask plane: the colours alone, every pixel opaque.
TEST(KindsOpaque, AMaskPlaneGivesWayToTheColours) {
  TempDir dir;
  std::string path = dir.file("masked.iff");
  KindSource source = kindSource(19, 3, 3, true);
  writeFileBytes(path, ilbmKindFile(source, 1));
  bool ok = false;
  Rgba shown = fromNetpbm(outputOf(
      {ILBMTOOL_PATH, "decode", "--opaque", "--format", "pam", path, "-"},
      dir.file("out.pam"), &ok));
  EXPECT_TRUE(ok);
  source.mask.clear();
  EXPECT_EQ(shown, (Rgba{19, 3, expectedRgba(source)}));
}

// Every host names the kind and tells what it leaves out: ilbmtool info
// (text and JSON) and decode, and the module's page list.
TEST(KindsNoted, AnAnimationShowsItsFirstFrameAndSaysSo) {
  TempDir dir;
  std::string path = dir.file("walk.anim");
  writeFileBytes(path, animFile(kindSource(16, 2, 2, false), 1, 3));
  const char *note = "an animation of 3 frames; showing the first";

  EXPECT_TRUE(run({ILBMTOOL_PATH, "info", path}, dir.file("info")));
  std::string info = textOf(dir.file("info"));
  EXPECT_THAT(info, testing::HasSubstr("ANIM (first frame of an animation"));
  EXPECT_THAT(info, testing::HasSubstr(std::string("  note: ") + note));
  EXPECT_TRUE(run({ILBMTOOL_PATH, "info", "--json", path}, dir.file("json")));
  std::string json = textOf(dir.file("json"));
  EXPECT_THAT(json, testing::HasSubstr("\"kind\": \"ANIM\""));
  EXPECT_THAT(json, testing::HasSubstr(std::string("\"notes\": [\"") + note));
  EXPECT_TRUE(runWithErrors({ILBMTOOL_PATH, "decode", path, dir.file("o.png")},
                            dir.file("out"), dir.file("err")));
  EXPECT_EQ(textOf(dir.file("err")),
            std::string("ilbmtool: ") + path + ": " + note + "\n");
  const char *pages = ilbm_pages_json(path.c_str());
  ASSERT_NE(pages, nullptr) << ilbm_last_error();
  EXPECT_THAT(pages, testing::HasSubstr(note));
}

// Colours that change from line to line: every host shows each row with
// its own palette, as netpbm's ilbmtoppm does where it reads the chunk the
// same way, and as the format's rules say where it does not (lines above
// the picture, 32 colours a CTBL row, BEAM, which it skips, and halfbrite's
// darker colours, which it keeps from the CMAP while the display halves the
// changed ones).
enum class Peer { Netpbm, NetpbmAsCtbl, Rules };

struct LineCase {
  const char *name;
  uint16_t width, height;
  uint8_t planes;
  uint8_t compression;
  uint32_t camg;
  bool mask;
  Bytes chunk;
  std::vector<LineChange> changes;  // the rules' expectation; none for HAM
  Peer peer;
  int32_t transparentColour = -1;  // masking 2 of this colour when not -1
};

std::ostream &operator<<(std::ostream &out, const LineCase &c) {
  return out << c.name;
}

constexpr uint32_t kHam = 0x800, kHalfbrite = 0x80, kLace = 0x4;

// Changes on rows 0, 2 and 4 of a picture of 6 rows, one of them of a
// register of the upper 16, each kept until changed again.
const std::vector<LineChange> kPersisting = {{0, 1, 0xFF, 0, 0},
                                             {2, 2, 0, 0xFF, 0},
                                             {2, 17, 0, 0, 0xFF},
                                             {4, 1, 0x11, 0x22, 0x33}};
const std::vector<LineChange> kBigColours = {{1, 0, 0x12, 0x34, 0x56},
                                             {3, 3, 0xAB, 0xCD, 0xEF},
                                             {3, 5, 0x01, 0x80, 0xFE}};
// Two changes above the picture, the second undoing the first's colour.
const std::vector<LineChange> kAbove = {{-2, 3, 0xFF, 0xFF, 0},
                                        {-1, 3, 0, 0xFF, 0xFF},
                                        {-1, 4, 0x88, 0, 0},
                                        {3, 0, 0xEE, 0xEE, 0xEE}};

RowTables tablesOf(size_t rows, size_t colours) {
  RowTables tables(rows);
  for (size_t t = 0; t < rows; ++t)
    for (size_t i = 0; i < colours; ++i)
      tables[t].push_back(uint16_t((t * 5 + i) % 16 << 8 | (i % 16) << 4 |
                                   (t + i / 16 * 8) % 16));
  return tables;
}

std::vector<LineCase> lineCases() {
  Bytes small = pchgChunk(0, 6, kPersisting, PchgLines::Small, false);
  return {
      {"pchg_small_persisting", 13, 6, 5, 0, 0, false, small, kPersisting,
       Peer::Netpbm},
      {"pchg_small_huffman", 13, 6, 5, 1, 0, false,
       pchgChunk(0, 6, kPersisting, PchgLines::Small, true), kPersisting,
       Peer::Netpbm},
      {"pchg_big_byterun1", 20, 5, 4, 1, 0, false,
       pchgChunk(0, 5, kBigColours, PchgLines::Big, false), kBigColours,
       Peer::Netpbm},
      {"pchg_big_huffman", 20, 5, 4, 0, 0, false,
       pchgChunk(1, 3, kBigColours, PchgLines::Big, true), kBigColours,
       Peer::Netpbm},
      {"pchg_above_the_picture", 9, 5, 3, 0, 0, false,
       pchgChunk(-2, 7, kAbove, PchgLines::Small, false), kAbove, Peer::Rules},
      {"pchg_masked", 17, 6, 5, 0, 0, true, small, kPersisting, Peer::Netpbm},
      {"pchg_transparent_colour", 17, 6, 5, 1, 0, false, small, kPersisting,
       Peer::Netpbm, 2},
      {"pchg_ham6", 16, 6, 6, 0, kHam, false, small, {}, Peer::Netpbm},
      {"pchg_halfbrite", 16, 6, 6, 0, kHalfbrite, false, small, kPersisting,
       Peer::Rules},
      {"sham_4_planes", 11, 4, 4, 1, 0, false,
       rowTableChunk("SHAM", tablesOf(4, 16)), tableChanges(tablesOf(4, 16), 1),
       Peer::Netpbm},
      {"sham_interlaced_half", 11, 6, 4, 0, kLace, false,
       rowTableChunk("SHAM", tablesOf(3, 16)), tableChanges(tablesOf(3, 16), 2),
       Peer::Netpbm},
      {"sham_ham6",
       19,
       4,
       6,
       1,
       kHam,
       false,
       rowTableChunk("SHAM", tablesOf(4, 16)),
       {},
       Peer::Netpbm},
      {"ctbl_16", 10, 5, 4, 0, 0, false, rowTableChunk("CTBL", tablesOf(5, 16)),
       tableChanges(tablesOf(5, 16), 1), Peer::Netpbm},
      {"beam_16", 10, 5, 4, 0, 0, false, rowTableChunk("BEAM", tablesOf(5, 16)),
       tableChanges(tablesOf(5, 16), 1), Peer::NetpbmAsCtbl},
      {"ctbl_32", 10, 5, 5, 0, 0, false, rowTableChunk("CTBL", tablesOf(5, 32)),
       tableChanges(tablesOf(5, 32), 1), Peer::Rules},
  };
}

// `picture` with black where `shown` is clear.
Rgba hiddenCleared(Rgba picture, const Rgba &shown) {
  for (size_t i = 3; i < picture.pixels.size() && i < shown.pixels.size();
       i += 4)
    if (shown.pixels[i] == 0) std::fill_n(&picture.pixels[i - 3], 3, 0);
  return picture;
}

class LinePalettesAgree : public testing::TestWithParam<LineCase> {};

TEST_P(LinePalettesAgree, InEveryHostAndWithThePeers) {
  const LineCase &c = GetParam();
  KindSource source = kindSource(c.width, c.height, c.planes, c.mask);
  source.camg = c.camg;
  source.transparentColour = c.transparentColour;
  // Halfbrite's darker half from the 32 colours of the CMAP, as they change.
  if (c.camg == kHalfbrite) source.cmap.resize(32 * 3);
  Bytes file =
      withChunkBeforeBody(ilbmKindFile(source, c.compression), c.chunk);
  TempDir dir;
  std::string path = dir.file("picture.lbm");
  writeFileBytes(path, file);

  Rgba shown = byIlbmtool(path);
  EXPECT_EQ(shown.width, c.width);
  EXPECT_EQ(decodedByLoader(path), shown) << "loader";
  EXPECT_EQ(decodedByModule(path), shown) << "module";
  if (!c.changes.empty()) {
    EXPECT_EQ(shown,
              (Rgba{c.width, c.height, expectedLineRgba(source, c.changes)}))
        << "the rules";
    // The rows do differ from those of the one palette.
    EXPECT_NE(shown.pixels, expectedRgba(source));
  }
  if (c.peer == Peer::Rules || !onPath("ilbmtoppm")) return;
  std::string peerPath = path;
  if (c.peer == Peer::NetpbmAsCtbl) {
    peerPath = dir.file("as_ctbl.lbm");
    Bytes twin = file;
    auto at = std::search(twin.begin(), twin.end(), c.chunk.begin(),
                          c.chunk.begin() + 4);
    std::copy_n("CTBL", 4, at);
    writeFileBytes(peerPath, twin);
  }
  // Under a transparent colour's clear pixels ilbmtoppm puts the CMAP's
  // colour of that value, not the changed one: hidden, it is not compared.
  bool keyed = c.mask || c.transparentColour >= 0;
  EXPECT_EQ(hiddenCleared(byNetpbm(peerPath, dir, keyed), shown),
            hiddenCleared(shown, shown))
      << "ilbmtoppm";
}

INSTANTIATE_TEST_SUITE_P(Kinds, LinePalettesAgree,
                         testing::ValuesIn(lineCases()),
                         [](const auto &info) { return info.param.name; });

// A picture the filter reads (a page of a CAT file) still says that its
// per-line palettes are left out; one the hosts read names them instead.
TEST(KindsNoted, PerLinePalettesNamedWhereTheyAreDecoded) {
  TempDir dir;
  KindSource source = kindSource(16, 2, 4, false);
  Bytes sham = rowTableChunk("SHAM", tablesOf(2, 16));
  Bytes single = withChunkBeforeBody(ilbmKindFile(source, 0), sham);
  std::string path = dir.file("sham.iff");
  writeFileBytes(path, single);
  const char *note = "colours may differ from the painter's";

  EXPECT_TRUE(run({ILBMTOOL_PATH, "info", path}, dir.file("info")));
  std::string info = textOf(dir.file("info"));
  EXPECT_THAT(info, testing::HasSubstr("ILBM (per-line palettes in a SHAM "
                                       "chunk, read by the hosts"));
  EXPECT_THAT(info, testing::Not(testing::HasSubstr(note)));
  const char *pages = ilbm_pages_json(path.c_str());
  ASSERT_NE(pages, nullptr) << ilbm_last_error();
  EXPECT_THAT(pages, testing::HasSubstr("per-line palettes in a SHAM chunk"));

  std::string cat = dir.file("pages.iff");
  Bytes inCat = group("CAT ", "ILBM", {single, ilbmKindFile(source, 0)});
  writeFileBytes(cat, inCat);
  EXPECT_TRUE(run({ILBMTOOL_PATH, "info", cat}, dir.file("cat_info")));
  EXPECT_THAT(textOf(dir.file("cat_info")), testing::HasSubstr(note));
  EXPECT_TRUE(runWithErrors({ILBMTOOL_PATH, "decode", cat, dir.file("o.png")},
                            dir.file("out"), dir.file("err")));
  EXPECT_THAT(textOf(dir.file("err")), testing::HasSubstr(note));
}

}  // namespace

// The true-colour forms: RGB8 and RGBN of runs of every count's size (in
// the record, a byte, a word) going on from row to row, their genlock bit
// set in every other run, and DEEP of raw or ByteRun1 pixels of several
// element orders. Every host shows the pixels the forms' layout gives;
// netpbm's ilbmtoppm reads RGB8 and RGBN (4-bit components at maxval 15),
// ffmpeg all three (RGBN as v << 4, and a raw DEEP's alpha not at all).
enum class TrueForm { Rgb8, Rgbn, Deep };

struct TrueCase {
  const char *name;
  TrueForm form;
  uint16_t width, height;
  int channels;
  std::vector<uint16_t> types;  // DEEP's elements
  uint16_t compression;         // DEEP's
  bool dloc;                    // DEEP's
};

std::ostream &operator<<(std::ostream &out, const TrueCase &c) {
  return out << c.name;
}

const TrueCase kTrueCases[] = {
    {"rgb8_runs", TrueForm::Rgb8, 97, 9, 3, {}, 0, false},
    {"rgbn_runs", TrueForm::Rgbn, 61, 13, 3, {}, 0, false},
    {"deep_rgb_raw", TrueForm::Deep, 23, 5, 3, {kRed, kGreen, kBlue}, 0, false},
    {"deep_rgba_byterun1",
     TrueForm::Deep,
     97,
     9,
     4,
     {kRed, kGreen, kBlue, kAlpha},
     1,
     false},
    {"deep_rgba_raw",
     TrueForm::Deep,
     17,
     3,
     4,
     {kRed, kGreen, kBlue, kAlpha},
     0,
     false},
    {"deep_bzgr_located",
     TrueForm::Deep,
     31,
     4,
     3,
     {kBlue, kZ, kGreen, kRed},
     1,
     true},
};

Bytes trueFile(const TrueCase &c, const TruePicture &picture) {
  if (c.form == TrueForm::Deep)
    return deepFile(picture, c.types, c.compression, c.dloc);
  return pixelRunsFile(picture, c.form == TrueForm::Rgbn, true);
}

Bytes trueExpected(const TrueCase &c, const TruePicture &picture) {
  if (c.form == TrueForm::Deep) return rgbaOf(picture);
  return pixelRunsRgba(picture, c.form == TrueForm::Rgbn);
}

// ffmpeg's RGBN components are v << 4, not v * 17.
Bytes asFfmpegShowsRgbn(Bytes rgba) {
  for (size_t i = 0; i < rgba.size(); ++i)
    if (i % 4 != 3) rgba[i] = uint8_t(rgba[i] / 17 << 4);
  return rgba;
}

class TrueColourAgree : public testing::TestWithParam<TrueCase> {};

TEST_P(TrueColourAgree, InEveryHostAndWithThePeers) {
  const TrueCase &c = GetParam();
  TruePicture picture = truePicture(c.width, c.height, c.channels);
  TempDir dir;
  std::string path = dir.file("picture.iff");
  writeFileBytes(path, trueFile(c, picture));
  Rgba expected{c.width, c.height, trueExpected(c, picture)};

  EXPECT_EQ(byIlbmtool(path), expected) << "ilbmtool";
  EXPECT_EQ(decodedByLoader(path), expected) << "loader";
  EXPECT_EQ(decodedByModule(path), expected) << "module";
  // ffmpeg 5.1 reads a DEEP's run-length coding as records of whole pixels,
  // not of bytes, and of red, green, blue and alpha only: raw DEEPs agree.
  bool ffmpegReads = c.form != TrueForm::Deep || c.compression == 0;
  if (ffmpegReads && onPath("ffmpeg")) {
    Bytes shown = byFfmpeg(path).pixels;
    Bytes wanted = c.form == TrueForm::Rgbn ? asFfmpegShowsRgbn(expected.pixels)
                                            : expected.pixels;
    if (c.form == TrueForm::Deep && c.compression == 0)
      for (size_t i = 3; i < shown.size(); i += 4)
        shown[i] = wanted[i];  // ffmpeg 5.1 loses a raw DEEP's alpha
    EXPECT_EQ(shown, wanted) << "ffmpeg";
  }
  if (c.form != TrueForm::Deep && onPath("ilbmtoppm")) {
    EXPECT_EQ(byNetpbm(path, dir, false), expected) << "ilbmtoppm";
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, TrueColourAgree, testing::ValuesIn(kTrueCases),
                         [](const auto &info) { return info.param.name; });

// The RGB8 and RGBN files netpbm's ppmtoilbm writes show in every host as
// ilbmtoppm shows them (for RGB8, the picture written; for RGBN, its
// components rounded to 4 bits as ppmtoilbm rounds them), and as ffmpeg.
TEST(TrueColourPeers, PpmtoilbmFilesShowInEveryHost) {
  if (!onPath("ppmtoilbm") || !onPath("ilbmtoppm")) GTEST_SKIP() << "no netpbm";
  TruePicture picture = truePicture(75, 11, 3);
  TempDir dir;
  std::string ppm = dir.file("picture.ppm");
  Bytes file = text("P6\n75 11\n255\n");
  file.insert(file.end(), picture.pixels.begin(), picture.pixels.end());
  writeFileBytes(ppm, file);
  for (bool rgbn : {false, true}) {
    SCOPED_TRACE(rgbn ? "RGBN" : "RGB8");
    std::string path = dir.file(rgbn ? "picture.rgbn" : "picture.rgb8");
    ASSERT_TRUE(run({"ppmtoilbm", rgbn ? "-rgbn" : "-rgb8", ppm}, path));
    Rgba expected = byNetpbm(path, dir, false);
    if (!rgbn) {
      EXPECT_EQ(expected, (Rgba{75, 11, rgbaOf(picture)}));
    }
    EXPECT_EQ(byIlbmtool(path), expected) << "ilbmtool";
    EXPECT_EQ(decodedByLoader(path), expected) << "loader";
    EXPECT_EQ(decodedByModule(path), expected) << "module";
    if (onPath("ffmpeg")) {
      EXPECT_EQ(byFfmpeg(path).pixels,
                rgbn ? asFfmpegShowsRgbn(expected.pixels) : expected.pixels)
          << "ffmpeg";
    }
  }
}

// A damaged or undecodable file of each form fails in every host with the
// same sentence.
struct TrueRefused {
  const char *name;
  Bytes file;
  const char *words;
};

std::ostream &operator<<(std::ostream &out, const TrueRefused &r) {
  return out << r.name;
}

// `file` whose BMHD claims `height` rows.
Bytes claimingRows(Bytes file, uint16_t height) {
  file[kHeightAt] = uint8_t(height >> 8);
  file[kHeightAt + 1] = uint8_t(height);
  return file;
}

std::vector<TrueRefused> trueRefusals() {
  TruePicture rgb = truePicture(20, 4, 3);
  Bytes dgbl = join({be16(4), be16(2), be16(0), Bytes{1, 1}});
  Bytes rgb16 = join({be32(3), be16(kRed), be16(16), be16(kGreen), be16(16),
                      be16(kBlue), be16(16)});
  Bytes rgb8 = join({be32(3), be16(kRed), be16(8), be16(kGreen), be16(8),
                     be16(kBlue), be16(8)});
  Bytes tvdc = join({be16(4), be16(2), be16(5), Bytes{1, 1}});
  return {
      {"rgb8_runs_end_early", claimingRows(pixelRunsFile(rgb, false, false), 6),
       "damaged or truncated picture data (4 of 6 rows decoded)"},
      {"rgbn_other_coding",
       group("FORM", "RGBN",
             {bmhd({.width = 2, .planes = 13, .compression = 1}),
              chunk("BODY", Bytes(4))}),
       "compression type 1 is not supported for RGBN pictures"},
      {"deep_without_dpel",
       group("FORM", "DEEP", {chunk("DGBL", dgbl), chunk("DBOD", Bytes(24))}),
       "the DEEP picture has no DPEL chunk"},
      {"deep_16_bit_elements",
       group("FORM", "DEEP",
             {chunk("DGBL", dgbl), chunk("DPEL", rgb16),
              chunk("DBOD", Bytes(48))}),
       "only elements of 8 bits are understood"},
      {"deep_tvdc",
       group("FORM", "DEEP",
             {chunk("DGBL", tvdc), chunk("DPEL", rgb8),
              chunk("DBOD", Bytes(24))}),
       "compression type 5 is not supported for DEEP pictures"},
      {"deep_raw_too_short",
       group("FORM", "DEEP",
             {chunk("DGBL", dgbl), chunk("DPEL", rgb8),
              chunk("DBOD", Bytes(23))}),
       "its 2 rows need at least 24 bytes, and its DBOD chunk holds 23"},
  };
}

class TrueColourRefused : public testing::TestWithParam<TrueRefused> {};

TEST_P(TrueColourRefused, InEveryHostWithTheSameSentence) {
  expectRefusedEverywhere(GetParam().file, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Forms, TrueColourRefused,
                         testing::ValuesIn(trueRefusals()),
                         [](const auto &info) { return info.param.name; });
