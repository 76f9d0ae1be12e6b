// Writes the seed corpora of the fuzz targets: pictures written by the filter
// (single pictures at several depths, packed and raw, and "CAT " files),
// pictures a peer tool wrote (every file of PEER_DIR) and a CAT of them, a
// few byte edits of each, all with the option trailers the targets read.
// Usage: fuzz_seeds PEER_DIR OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/cat_pages.h"
#include "support/iff_kinds.h"
#include "support/line_palette_files.h"
#include "support/picture_host.h"
#include "support/temp_dir.h"
#include "support/true_colour_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

struct Seeds {
  fs::path out;
  int written = 0;

  void add(const std::string &target, const Bytes &file, const Bytes &trailer) {
    Bytes input = file;
    input.insert(input.end(), trailer.begin(), trailer.end());
    fs::create_directories(out / target);
    char name[32];
    std::snprintf(name, sizeof name, "seed-%04d", written++);
    writeFileBytes((out / target / name).string(), input);
  }
};

Bytes savedBy(const std::string &path, const TestPicture &picture,
              int32_t formatCode) {
  SaveTarget target;
  target.formatCode = formatCode;
  if (saveTestPicture(path, picture, target).status != STATUS_OK) return {};
  return readFileBytes(path);
}

// Single pictures and CAT files written through fltSave.
void filterPictures(const TempDir &dir, std::vector<Bytes> &singles,
                    std::vector<Bytes> &cats) {
  struct Single {
    int32_t width, height, depth, code;
  } shapes[] = {{17, 5, 1, FMT_ILBM_PACKED}, {16, 4, 4, FMT_ILBM_RAW},
                {9, 3, 8, FMT_ILBM_PACKED},  {40, 2, 8, FMT_ILBM_RAW},
                {7, 3, 24, FMT_ILBM_PACKED}, {5, 2, 24, FMT_ILBM_RAW},
                {33, 2, 5, FMT_ILBM_PACKED}, {1, 1, 2, FMT_ILBM_PACKED}};
  uint32_t seed = 1;
  for (const Single &s : shapes) {
    std::string path = dir.file("single" + std::to_string(seed));
    Bytes file = savedBy(
        path, makeTestPicture(s.width, s.height, s.depth, seed++), s.code);
    if (!file.empty()) singles.push_back(file);
  }
  for (int32_t code : {FMT_ILBM_PACKED_CAT, FMT_ILBM_RAW_CAT}) {
    std::string path = dir.file("cat" + std::to_string(code));
    Bytes file;
    for (int32_t depth : {8, 4, 24})
      file = savedBy(path, makeTestPicture(6, 3, depth, seed++), code);
    if (!file.empty()) cats.push_back(file);
  }
}

// A CAT holding the given pictures, each padded to even length, with a
// foreign FORM after the first.
Bytes catOf(const std::vector<Bytes> &pictures) {
  Bytes cat = {'C', 'A', 'T', ' ', 0, 0, 0, 0, 'I', 'L', 'B', 'M'};
  Bytes foreign = {'F', 'O', 'R', 'M', 0, 0, 0, 4, '8', 'S', 'V', 'X'};
  for (size_t i = 0; i < pictures.size(); ++i) {
    cat.insert(cat.end(), pictures[i].begin(), pictures[i].end());
    if (cat.size() % 2) cat.push_back(0);
    if (i == 0) cat.insert(cat.end(), foreign.begin(), foreign.end());
  }
  return editedCat(cat, cat.size(), cat.size(), {});
}

// A few damaged copies; the fuzzer makes many more.
std::vector<Bytes> edits(const Bytes &file) {
  std::vector<Bytes> out;
  if (file.size() < 40) return out;
  out.emplace_back(file.begin(), file.begin() + ptrdiff_t(file.size() / 2));
  Bytes planes = file;
  planes[28] ^= 0x18;  // nPlanes of a picture whose BMHD comes first
  out.push_back(planes);
  Bytes shorter = file;  // one byte short, the outer size made to match
  shorter.pop_back();
  uint32_t size = static_cast<uint32_t>(shorter.size() - 8);
  for (int i = 0; i < 4; ++i)
    shorter[4 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
  out.push_back(shorter);
  return out;
}

// PCHG of both line kinds, plain and Huffman-coded, starting above the
// picture; SHAM of a HAM6 picture, interlaced with half its palettes; CTBL
// of 32 colours a row and BEAM of 16.
void writeLinePaletteSeeds(Seeds &seeds) {
  std::vector<LineChange> changes = {
      {-1, 1, 0xFF, 0, 0}, {1, 17, 0, 0xFF, 0}, {2, 3, 0x12, 0x34, 0x56}};
  KindSource picture = kindSource(19, 4, 5, false);
  for (PchgLines lines : {PchgLines::Small, PchgLines::Big})
    for (bool huffman : {false, true})
      seeds.add("kinds",
                withChunkBeforeBody(ilbmKindFile(picture, 1),
                                    pchgChunk(-1, 5, changes, lines, huffman)),
                {});
  RowTables tables(4, std::vector<uint16_t>(32, 0x123));
  KindSource ham = kindSource(19, 4, 6, false);
  ham.camg = 0x800;
  seeds.add("kinds",
            withChunkBeforeBody(ilbmKindFile(ham, 1),
                                rowTableChunk("SHAM", RowTables(4, tables[0]))),
            {});
  KindSource laced = kindSource(19, 4, 4, false);
  laced.camg = 0x4;
  seeds.add("kinds",
            withChunkBeforeBody(
                ilbmKindFile(laced, 0),
                rowTableChunk("SHAM", RowTables(2, std::vector<uint16_t>(16)))),
            {});
  seeds.add("kinds",
            withChunkBeforeBody(ilbmKindFile(picture, 0),
                                rowTableChunk("CTBL", tables)),
            {});
  seeds.add("kinds",
            withChunkBeforeBody(
                ilbmKindFile(laced, 1),
                rowTableChunk("BEAM", RowTables(4, std::vector<uint16_t>(16)))),
            {});
}

// kinds: each kind the hosts' own reader decodes, of 1 and 8 planes, each
// coding it has, and a mask plane; HAM and Extra Halfbrite frames; RGBN,
// RGB8 and DEEP (raw and ByteRun1, with alpha and with a DLOC); damaged
// copies of a masked ILBM; per-line palettes of each chunk and PCHG coding.
void writeKindSeeds(Seeds &seeds) {
  for (uint8_t planes : {1, 8}) {
    KindSource plain = kindSource(19, 5, planes, false);
    KindSource masked = kindSource(21, 4, planes, true);
    for (uint8_t coding : {0, 1})
      seeds.add("kinds", pbmFile(plain, coding), {});
    seeds.add("kinds", acbmFile(plain), {});
    seeds.add("kinds", acbmFile(masked), {});
    for (uint8_t coding : {0, 1, 2}) {
      seeds.add("kinds", ilbmKindFile(plain, coding), {});
      seeds.add("kinds", ilbmKindFile(masked, coding), {});
      seeds.add("kinds", animFile(masked, coding, 3), {});
    }
  }
  // HAM6, HAM8 and Extra Halfbrite frames (CAMG modes).
  for (auto [camg, planes] :
       {std::pair<uint32_t, uint8_t>{0x800, 6}, {0x800, 8}, {0x80, 6}}) {
    KindSource mode = kindSource(19, 3, planes, true);
    mode.camg = camg;
    seeds.add("kinds", animFile(mode, 1, 2), {});
  }
  TruePicture rgb = truePicture(23, 4, 3), rgba = truePicture(17, 3, 4);
  for (bool rgbn : {false, true})
    seeds.add("kinds", pixelRunsFile(rgb, rgbn, true), {});
  for (uint16_t coding : {0, 1}) {
    seeds.add("kinds",
              deepFile(rgba, {kRed, kGreen, kBlue, kAlpha}, coding, false), {});
    seeds.add("kinds", deepFile(rgb, {kBlue, kZ, kGreen, kRed}, coding, true),
              {});
  }
  Bytes masked = ilbmKindFile(kindSource(16, 3, 5, true), 1);
  for (const Bytes &edit : edits(masked)) seeds.add("kinds", edit, {});
  writeLinePaletteSeeds(seeds);
}

void writeSeeds(Seeds &seeds, const std::vector<Bytes> &singles,
                const std::vector<Bytes> &cats) {
  writeKindSeeds(seeds);
  for (const Bytes &file : singles) {
    seeds.add("read", file, {0});
    seeds.add("delete", file, {1});
  }
  for (const Bytes &file : cats) {
    seeds.add("read", file, {2});
    for (uint8_t page : {1, 2, 3, 0xff}) seeds.add("delete", file, {page});
  }
  // save_into trailers: append 8-bit; insert page 2, 4-bit; replace page 1,
  // raw 24-bit; both flags page 9; insert kept at the end.
  const Bytes trailers[] = {{0x70, 1, 5, 3},
                            {0x32, 2, 17, 2},
                            {0x85, 1, 4, 4},
                            {0x76, 9, 9, 1},
                            {0x7a, 1, 3, 3}};
  // codec: rows of runs and literals with depths 8, 24, 4 and 1, widths of
  // 20, 17, 100 and 1, and read blocks of 5 to 133 bytes.
  Bytes runs(130, 7), literals;
  for (int i = 0; i < 300; ++i) literals.push_back(uint8_t(i * 7 + 1));
  const Bytes rows[] = {{0, 0, 5, 5, 5, 5, 7, 1, 2, 2, 3}, runs, literals};
  const Bytes codecTrailers[] = {
      {0x07, 20, 0}, {0xc8, 17, 0x04}, {0x3b, 100, 0x40}, {0x00, 1, 0xfc}};
  for (const Bytes &row : rows)
    for (const Bytes &trailer : codecTrailers) seeds.add("codec", row, trailer);

  std::vector<Bytes> targets = cats;
  targets.push_back({});
  for (const Bytes &file : targets)
    for (const Bytes &trailer : trailers) seeds.add("save_into", file, trailer);

  // faults trailers (support/fault_inputs.h): append with a failed read;
  // insert with a failed close; replace with a failed cut; delete with the
  // disk full half-way; a single picture with the disk full; a raw 24-bit
  // single picture with a short write.
  const Bytes faultTrailers[] = {
      {0x70, 1, 5, 3, 0x01, 3}, {0x31, 1, 7, 2, 0x84, 0},
      {0x72, 1, 4, 4, 0x83, 2}, {0x03, 2, 0, 0, 0x80, 1},
      {0x74, 1, 6, 3, 0x81, 1}, {0x8c, 1, 3, 2, 0x04, 10}};
  for (const Bytes &file : targets)
    for (const Bytes &trailer : faultTrailers)
      seeds.add("faults", file, trailer);
  for (const Bytes &file : singles) {
    seeds.add("faults", file, faultTrailers[4]);
    seeds.add("faults", file, faultTrailers[3]);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seeds PEER_DIR OUT_DIR\n");
    return 2;
  }
  TempDir dir;
  std::vector<Bytes> singles, cats, peers;
  filterPictures(dir, singles, cats);
  for (const auto &entry : fs::directory_iterator(argv[1]))
    if (entry.is_regular_file())
      peers.push_back(readFileBytes(entry.path().string()));
  singles.insert(singles.end(), peers.begin(), peers.end());
  if (!peers.empty()) cats.push_back(catOf(peers));
  if (singles.size() >= 3) cats.push_back(catOf({singles[0], singles[2]}));

  std::vector<Bytes> damaged;
  for (const std::vector<Bytes> *group : {&singles, &cats})
    for (const Bytes &file : *group)
      for (const Bytes &edit : edits(file)) damaged.push_back(edit);
  singles.insert(singles.end(), damaged.begin(), damaged.end());

  Seeds seeds{argv[2]};
  writeSeeds(seeds, singles, cats);
  std::printf("fuzz_seeds: %d seeds (%zu pictures, %zu CAT files)\n",
              seeds.written, singles.size(), cats.size());
  return 0;
}
