// Writes a picture of one of the IFF kinds the hosts read beside the filter
// (tests/support/iff_kinds.h), for tool_bench.sh:
//   ilbm-kind-pictures pbm|acbm|ilbm|anim|runs|pchg|sham WIDTH HEIGHT PLANES
//   CODING MASK OUT
// CODING is the BMHD compression (PBM 0 or 1, ILBM and ANIM 0 to 2), MASK 1
// for a mask plane; "runs" is a vertically coded ILBM of planes that are
// runs of one word, CODING and MASK not used. "pchg" is an ILBM whose
// Huffman-coded PCHG chunk changes 8 of its first 32 colours on every row;
// "sham" a HAM6 ILBM (PLANES not used) with a palette of 16 a row.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/iff_kinds.h"
#include "support/line_palette_files.h"
#include "support/temp_dir.h"

namespace {

constexpr size_t kChangesPerRow = 8;
constexpr uint16_t kShamColours = 16;
constexpr uint32_t kHam = 0x800;
constexpr uint8_t kHam6Planes = 6;

Bytes perLineFile(const std::string &kind, KindSource source, uint8_t coding) {
  if (kind == "sham") {
    RowTables tables(source.height);
    for (size_t y = 0; y < tables.size(); ++y)
      for (uint16_t i = 0; i < kShamColours; ++i)
        tables[y].push_back(uint16_t((y * 3 + i * 5) & 0xFFF));
    source.camg = kHam;
    return withChunkBeforeBody(ilbmKindFile(source, coding),
                               rowTableChunk("SHAM", tables));
  }
  std::vector<LineChange> changes;
  for (int32_t y = 0; y < source.height; ++y)
    for (size_t i = 0; i < kChangesPerRow; ++i)
      changes.push_back({y, uint16_t((y + i * 4) % 32), uint8_t(y * 16),
                         uint8_t(i * 32), uint8_t(0xF0 - y % 16 * 16)});
  return withChunkBeforeBody(
      ilbmKindFile(source, coding),
      pchgChunk(0, uint16_t(source.height), changes, PchgLines::Small, true));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 8) {
    std::fprintf(
        stderr,
        "usage: ilbm-kind-pictures pbm|acbm|ilbm|anim|runs|pchg|sham WIDTH "
        "HEIGHT "
        "PLANES CODING MASK OUT\n");
    return 2;
  }
  std::string kind = argv[1];
  auto number = [&](int i) { return std::atoi(argv[i]); };
  if (kind == "runs") {
    writeFileBytes(argv[7],
                   verticalRunsFile(uint16_t(number(2)), uint16_t(number(3)),
                                    uint8_t(number(4))));
    return 0;
  }
  auto planes = uint8_t(kind == "sham" ? kHam6Planes : number(4));
  KindSource source = kindSource(uint16_t(number(2)), uint16_t(number(3)),
                                 planes, number(6) != 0);
  auto coding = uint8_t(number(5));
  if (kind == "pchg" || kind == "sham") {
    writeFileBytes(argv[7], perLineFile(kind, source, coding));
    return 0;
  }
  constexpr int kFrames = 3;
  Bytes file = kind == "pbm"    ? pbmFile(source, coding)
               : kind == "acbm" ? acbmFile(source)
               : kind == "anim" ? animFile(source, coding, kFrames)
                                : ilbmKindFile(source, coding);
  writeFileBytes(argv[7], file);
  return 0;
}
