#include "support/codec_invariants.h"

#include <algorithm>

#include "decode/bitplanes.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/image_descriptor.h"
#include "protocol/sizes.h"
#include "read/byterun1.h"
#include "read/read_state.h"
#include "support/temp_dir.h"
#include "write/byterun1_encoder.h"
#include "write/chunky_to_planes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The encoder's rules, one run at a time, written plainly.
Bytes referenceByteRun1(const Bytes &row) {
  Bytes out;
  size_t n = row.size(), i = 0;
  while (n - i >= 2) {
    size_t count = 1;
    if (row[i + 1] == row[i]) {
      while (i + count < n && row[i + count] == row[i] && count < 128) ++count;
      // The control byte is 1 - count: 2 equal bytes give ff and 128 give 81, so the cap of 128
      // keeps 80 from being written.
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(count)));
      out.push_back(row[i]);
    } else {
      size_t m = i + 1;
      while (m + 1 < n && row[m] != row[m + 1]) ++m;
      // A literal run that reaches for the end of the row takes at most 128 bytes: 129 left are
      // split into 128 and 1, but 130 into 127 and 3.
      size_t left = n - i;
      // A pair ends the literal run only if another byte follows the pair. So 1 2 3 3 4 is coded
      // 01 01 02, ff 03, 00 04, while in 1 2 3 3 the closing pair joins the literal: 03 01 02 03
      // 03.
      if (m + 1 < n - 1)
        count = std::min<size_t>(m - i, 127);
      else
        count = left <= 128 ? left : left == 129 ? 128 : 127;
      out.push_back(static_cast<uint8_t>(count - 1));
      out.insert(out.end(), row.begin() + ptrdiff_t(i),
                 row.begin() + ptrdiff_t(i + count));
    }
    i += count;
  }
  if (i + 1 == n) out.insert(out.end(), {0, row[i]});
  return out;
}

bool hasNoOpControl(const Bytes &coded) {
  for (size_t p = 0; p < coded.size();) {
    auto n = static_cast<int8_t>(coded[p]);
    if (n == -128) return true;
    // A repeat is a control and one value, a literal a control and n + 1 bytes. Stepping by whole
    // runs keeps an 80 among the data from being taken for a control.
    p += n < 0 ? 2 : size_t(n) + 2;
  }
  return false;
}

std::string decodeInTurn(const std::string &path,
                         const std::vector<Bytes> &rows,
                         const std::vector<int32_t> &ends,
                         int32_t blockPlaneRowBytes) {
  ImageDescriptor image{};
  image.bitsPerPixel = 1;
  image.planeRowBytes = blockPlaneRowBytes;
  int32_t file =
      kernelOpen(path.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  std::string broken;
  // The rows share one open file, so a decode starts where the last one stopped. The loop ends at
  // the first failure because later rows would start in the wrong place.
  for (size_t r = 0; r < rows.size() && broken.empty(); ++r) {
    Bytes out(rows[r].size() + 1, 0xEE);
    int32_t length = static_cast<int32_t>(rows[r].size());
    int32_t status = unpackByteRun1(file, &image, out.data(), length);
    if (status != STATUS_OK)
      broken = "a coded row did not decode: " + std::to_string(status);
    else if (!std::equal(rows[r].begin(), rows[r].end(), out.begin()))
      broken = "a coded row decoded to other bytes";
    else if (out[rows[r].size()] != 0xEE)
      broken = "the decoder wrote past the row";
    else if (kernelSeek(file, 0, KERNEL_SEEK_CUR) != ends[r])
      broken = "the decoder left the file elsewhere than after the row";
  }
  kernelClose(file);
  return broken;
}

// Plain bit-by-bit planes to pixels: for each column, planes from the top
// down, the bits appended to the output from its most significant bit.
Bytes referencePixels(const std::vector<uint8_t *> &planeRows,
                      int32_t planeRowBytes, int32_t length) {
  // Starting from zeros leaves the tail clear when the row is longer than the planes can fill.
  // With 4 planes, column 0 set in planes 3 and 0 gives 90.
  Bytes out(static_cast<size_t>(length), 0);
  int64_t bit = 0, bits = int64_t{length} * 8;
  int32_t planes = static_cast<int32_t>(planeRows.size());
  for (int32_t x = 0; x < planeRowBytes * 8 && bit < bits; ++x)
    for (int32_t p = planes - 1; p >= 0 && bit < bits; --p, ++bit)
      if (planeRows[p][x / 8] >> (7 - x % 8) & 1)
        out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
  return out;
}

std::vector<uint8_t *> planeTable(Bytes &planes, int32_t count,
                                  int32_t planeRowBytes) {
  // The entries point into `planes`, which must outlive the table and not be resized.
  std::vector<uint8_t *> table;
  for (int32_t p = 0; p < count; ++p)
    table.push_back(planes.data() + size_t(p) * planeRowBytes);
  return table;
}

// What both conversions read of a picture of `planes` planes (`state` keeps
// the plane count where the body decoder looks for it).
ImageDescriptor planeImage(IlbmReadState &state, int32_t width,
                           int32_t planes) {
  state.bmhd.nPlanes = static_cast<uint8_t>(planes);
  ImageDescriptor image{};
  image.width = width;
  image.bitsPerPixel = planes;
  image.planeRowBytes = planeRowBytesFor(width);
  image.state = &state;
  return image;
}

// Only as many bits as `a` has are compared, so `b` may end in a guard byte but must not be
// shorter.
bool bitsEqualThenZero(const Bytes &a, const Bytes &b, int64_t keep) {
  for (int64_t i = 0; i < int64_t(a.size()) * 8; ++i) {
    int got = b[i / 8] >> (7 - i % 8) & 1;
    int want = i < keep ? a[i / 8] >> (7 - i % 8) & 1 : 0;
    if (got != want) return false;
  }
  return true;
}

}  // namespace

std::string checkByteRun1(const std::string &path,
                          const std::vector<Bytes> &rows) {
  Bytes file;
  size_t longest = 0;
  std::vector<int32_t> ends;
  std::vector<Bytes> decodable;
  for (const Bytes &row : rows) {
    int32_t n = static_cast<int32_t>(row.size());
    Bytes coded(2 * row.size() + 5);
    int32_t length = packByteRun1(row.data(), n, coded.data());
    if (length < 0 || length > 2 * n + 5) return "the coded row overran";
    coded.resize(static_cast<size_t>(length));
    if (coded != referenceByteRun1(row))
      return "the encoder chose other runs than its rules";
    if (hasNoOpControl(coded)) return "the encoder wrote a 0x80 control byte";
    if (row.empty()) continue;  // no records to read back
    longest = std::max(longest, row.size());
    file.insert(file.end(), coded.begin(), coded.end());
    ends.push_back(static_cast<int32_t>(file.size()));
    decodable.push_back(row);
  }
  writeFileBytes(path, file);
  // One plane and a mask plane: 2 planeRowBytes per row, a block of
  // 2 * planeRowBytes + 5.
  auto planeRowBytes = static_cast<int32_t>((longest + 1) / 2);
  return decodeInTurn(path, decodable, ends, planeRowBytes);
}

std::string checkPlaneRoundTrip(const Bytes &pixelRow, int32_t width,
                                int32_t depth) {
  int32_t planeRowBytes = planeRowBytesFor(width);
  auto pixelBytes = static_cast<int32_t>(pixelRowBytesFor(width, depth));
  Bytes pixels = pixelRow;
  pixels.resize(static_cast<size_t>(pixelBytes), 0);
  Bytes planes(size_t(depth) * planeRowBytes, 0);
  std::vector<uint8_t *> table = planeTable(planes, depth, planeRowBytes);

  IlbmReadState state{};
  ImageDescriptor image = planeImage(state, width, depth);
  chunkyToPlanes(&image, pixels.data(), pixelBytes, table.data());
  Bytes back(pixels.size() + 1, 0xEE);
  planesToPacked(processorKernels(), table.data(), depth, planeRowBytes,
                 back.data(), pixelBytes);
  if (back.back() != 0xEE) return "planes to pixels wrote past the row";
  int64_t keep =
      std::min(int64_t{pixelBytes} * 8, int64_t{planeRowBytes} * 8 * depth);
  return bitsEqualThenZero(pixels, back, keep)
             ? ""
             : "pixels to planes to pixels changed the row";
}

std::string checkPlanesToPixels(const Bytes &planeBytes, int32_t width,
                                int32_t planes) {
  int32_t planeRowBytes = planeRowBytesFor(width);
  auto length = static_cast<int32_t>(pixelRowBytesFor(width, planes));
  Bytes rows(size_t(planes) * planeRowBytes, 0);
  for (size_t i = 0; i < rows.size() && !planeBytes.empty(); ++i)
    rows[i] = planeBytes[i % planeBytes.size()];
  std::vector<uint8_t *> table = planeTable(rows, planes, planeRowBytes);

  Bytes out(size_t(length) + 1, 0xEE);
  planesToPacked(processorKernels(), table.data(), planes, planeRowBytes,
                 out.data(), length);
  if (out.back() != 0xEE) return "planes to pixels wrote past the row";
  out.pop_back();
  return out == referencePixels(table, planeRowBytes, length)
             ? ""
             : "planes to pixels differs from the bit-by-bit rule";
}
