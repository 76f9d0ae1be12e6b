#include "hostside/kinds/deep_header.h"

#include <algorithm>

#include "format/byte_order.h"
#include "format/chunk_header.h"

namespace {

// DGBL, the picture's size and coding:
//   +0 UWORD width   +2 UWORD height   +4 UWORD compression
//   +6 UBYTE xAspect +7 UBYTE yAspect
constexpr uint32_t kDgblBytes = 8;
// DLOC, where the DBOD's pixels lie, which sets their size:
//   +0 UWORD width   +2 UWORD height   +4 WORD x   +6 WORD y
constexpr uint32_t kDlocBytes = 8;
// DPEL, the elements of each pixel:
//   +0 ULONG count, then count times { UWORD type; UWORD bits }
constexpr uint32_t kDpelCountBytes = 4;
constexpr uint32_t kDpelElementBytes = 4;
// TVDC, the deltas of the 4-bit codes: 16 signed WORDs.
constexpr uint32_t kTvdcBytes = 2 * kTvdcCodes;

std::vector<uint8_t> dataOf(const BoundedFile &file, const ChunkEntry &chunk,
                            uint32_t bytes) {
  std::vector<uint8_t> data(bytes);
  file.read(chunk.at + kChunkHeaderBytes, data.data(), bytes);
  return data;
}

void takeDpel(const BoundedFile &file, const ChunkEntry &chunk,
              DeepHeader &deep) {
  uint32_t stored = (chunk.size - kDpelCountBytes) / kDpelElementBytes;
  std::vector<uint8_t> count = dataOf(file, chunk, kDpelCountBytes);
  deep.elementCount = bigEndian32(count.data());
  // One more than the most read, so that the reader sees too many.
  uint32_t taken = std::min({stored, deep.elementCount, kMostDeepElements + 1});
  std::vector<uint8_t> data =
      dataOf(file, chunk, kDpelCountBytes + taken * kDpelElementBytes);
  deep.hasDpel = true;
  for (uint32_t i = 0; i < taken; ++i) {
    const uint8_t *e = data.data() + kDpelCountBytes + i * kDpelElementBytes;
    deep.elements.push_back({bigEndian16(e), bigEndian16(e + 2)});
  }
}

}  // namespace

DeepHeader readDeepHeader(const BoundedFile &file,
                          const std::vector<ChunkEntry> &chunks) {
  DeepHeader deep;
  bool hasDloc = false;
  for (const ChunkEntry &chunk : chunks) {
    if (chunk.id == "DGBL" && !deep.hasDgbl && chunk.size >= kDgblBytes) {
      std::vector<uint8_t> d = dataOf(file, chunk, kDgblBytes);
      deep.hasDgbl = true;
      if (!hasDloc) deep.width = bigEndian16(&d[0]);
      if (!hasDloc) deep.height = bigEndian16(&d[2]);
      deep.compression = bigEndian16(&d[4]);
      deep.xAspect = d[6], deep.yAspect = d[7];
    } else if (chunk.id == "DLOC" && !hasDloc && chunk.size >= kDlocBytes) {
      std::vector<uint8_t> d = dataOf(file, chunk, kDlocBytes);
      hasDloc = true;
      deep.width = bigEndian16(&d[0]);
      deep.height = bigEndian16(&d[2]);
    } else if (chunk.id == "DPEL" && !deep.hasDpel &&
               chunk.size >= kDpelCountBytes) {
      takeDpel(file, chunk, deep);
    } else if (chunk.id == "TVDC" && !deep.hasTvdc &&
               chunk.size >= kTvdcBytes) {
      std::vector<uint8_t> d = dataOf(file, chunk, kTvdcBytes);
      deep.hasTvdc = true;
      for (size_t i = 0; i < kTvdcCodes; ++i)
        deep.tvdc[i] = int16_t(bigEndian16(&d[2 * i]));
    } else if (chunk.id == "DBOD" && !deep.hasBody) {
      deep.hasBody = true;
      deep.bodyAt = chunk.at + kChunkHeaderBytes;
      deep.bodyBytes = chunk.size;
    }
  }
  return deep;
}
