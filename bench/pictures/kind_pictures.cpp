// Writes a picture of one of the IFF kinds the hosts read beside the filter
// (tests/support/iff_kinds.h), for tool_bench.sh:
//   ilbm-kind-pictures pbm|acbm|ilbm|anim|runs WIDTH HEIGHT PLANES CODING MASK
//   OUT
// CODING is the BMHD compression (PBM 0 or 1, ILBM and ANIM 0 to 2), MASK 1
// for a mask plane; "runs" is a vertically coded ILBM of planes that are
// runs of one word, CODING and MASK not used.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/iff_kinds.h"
#include "support/temp_dir.h"

int main(int argc, char **argv) {
  if (argc != 8) {
    std::fprintf(
        stderr,
        "usage: ilbm-kind-pictures pbm|acbm|ilbm|anim|runs WIDTH HEIGHT "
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
  KindSource source = kindSource(uint16_t(number(2)), uint16_t(number(3)),
                                 uint8_t(number(4)), number(6) != 0);
  auto coding = uint8_t(number(5));
  constexpr int kFrames = 3;
  Bytes file = kind == "pbm"    ? pbmFile(source, coding)
               : kind == "acbm" ? acbmFile(source)
               : kind == "anim" ? animFile(source, coding, kFrames)
                                : ilbmKindFile(source, coding);
  writeFileBytes(argv[7], file);
  return 0;
}
