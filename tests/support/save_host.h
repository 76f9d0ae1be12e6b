// A host for fltSave in tests and benchmarks: pixel rows come from memory
// (or from the bitmap's own storage), the palette block from a colour list,
// and every call of the three row functions is recorded.
#ifndef ILBM_TESTS_SUPPORT_SAVE_HOST_H
#define ILBM_TESTS_SUPPORT_SAVE_HOST_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"
#include "vxkernel/vxkernel.h"

struct SaveHost {
  using Row = std::vector<uint8_t>;

  std::vector<Row> rows;  // row i is what getRows delivers for row i
  VxBitmap *rowsFromBitmap = nullptr;  // deliver the bitmap's stored rows
  std::vector<uint8_t> paletteBlock = std::vector<uint8_t>(8 + 4 * 256);
  bool givesPalette = true;  // false: beginRows hands out no palette block
  int32_t beginAnswer = STATUS_OK;
  int32_t failGetRowsAt = 0;  // 1-based getRows call that fails
  int32_t getRowsFailure = -1000;

  // What the save did.
  std::vector<std::string> log;  // "begin", "get <row>", "end"
  int32_t depthAsked = 0;
  int32_t rowsPerStripAsked = 0;
  int32_t flagsAtBegin = 0;
  std::vector<int32_t> orientationAtGetRows;
  std::vector<uint8_t> rowBuffer;
  int32_t getRowsCalls = 0;

  // Colour i of the block: blue, green, red, 0 at 8 + 4i.
  void setColour(int32_t i, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t *entry = paletteBlock.data() + 8 + 4 * i;
    entry[0] = blue;
    entry[1] = green;
    entry[2] = red;
    entry[3] = 0;
  }

  int32_t getCalls() const {
    return static_cast<int32_t>(std::count_if(
        log.begin(), log.end(),
        [](const std::string &s) { return s.rfind("get", 0) == 0; }));
  }

  static SaveHost *of(void *param) { return static_cast<SaveHost *>(param); }

  static int32_t ILBM_CALL beginRows(HostBitmap *bitmap, void **rowContext,
                                     int32_t bitsPerPixel, int32_t *rowFlags,
                                     uint8_t **rowBuffer, int32_t rowsPerStrip,
                                     void *param1, void *, uint8_t **palette) {
    SaveHost *host = of(param1);
    host->log.push_back("begin");
    host->depthAsked = bitsPerPixel;
    host->rowsPerStripAsked = rowsPerStrip;
    host->flagsAtBegin = *rowFlags;
    int64_t rowBytes =
        ((int64_t{bitmap->width} * bitsPerPixel + 31) >> 3) & ~int64_t{3};
    // Never empty, as a host's buffer would not be: a zero-width picture
    // still gets one, and getRows never handles a null buffer.
    host->rowBuffer.assign(
        std::max<size_t>(1, static_cast<size_t>(rowBytes) * rowsPerStrip), 0);
    *rowContext = host;
    *rowBuffer = host->rowBuffer.data();
    *palette = host->givesPalette ? host->paletteBlock.data() : nullptr;
    return host->beginAnswer;
  }

  static int32_t ILBM_CALL getRows(HostBitmap *bitmap, void *rowContext,
                                   uint8_t *rowBuffer, int32_t firstRow,
                                   int32_t, int32_t, void *, void *,
                                   uint8_t *) {
    SaveHost *host = of(rowContext);
    host->log.push_back("get " + std::to_string(firstRow));
    host->orientationAtGetRows.push_back(bitmap->orientation);
    if (++host->getRowsCalls == host->failGetRowsAt)
      return host->getRowsFailure;
    std::memset(rowBuffer, 0, host->rowBuffer.size());
    if (host->rowsFromBitmap) {
      VxBitmap *source = host->rowsFromBitmap;
      size_t count = std::min<size_t>(host->rowBuffer.size(), source->rowBytes);
      std::memcpy(rowBuffer, vxBitmapRow(source, firstRow), count);
    } else if (firstRow < static_cast<int32_t>(host->rows.size()) &&
               !host->rows[firstRow].empty()) {
      const Row &row = host->rows[firstRow];
      std::memcpy(rowBuffer, row.data(),
                  std::min(row.size(), host->rowBuffer.size()));
    }
    return STATUS_OK;
  }

  static int32_t ILBM_CALL endRows(HostBitmap *, void **rowContext, int32_t *,
                                   uint8_t **, uint8_t **) {
    of(*rowContext)->log.push_back("end");
    return STATUS_OK;
  }
};

// A SaveRequest wired to a SaveHost. The request is large and byte-packed,
// so it lives here rather than on the caller's stack.
struct SaveSetup {
  SaveRequest request{};
  SaveOptions options{};
  SaveHost host;
  std::string fileName;

  SaveSetup(HostBitmap *bitmap, const std::string &name, int32_t formatCode,
            int32_t bitsPerPixel)
      : fileName(name) {
    request.fileName = fileName.c_str();
    request.bitmap = bitmap;
    request.bitsPerPixel = bitsPerPixel;
    request.formatCode = formatCode;
    request.rowParam1 = &host;
    request.beginRows = &SaveHost::beginRows;
    request.getRows = &SaveHost::getRows;
    request.endRows = &SaveHost::endRows;
    request.options = &options;
    options.pageNumber = 1;
  }
  SaveSetup(const SaveSetup &) = delete;
  SaveSetup &operator=(const SaveSetup &) = delete;

  int32_t save() { return fltSave(&request); }
};

// One pixel row in the host's layout (a multiple of 4 bytes): values of
// `depth` bits packed most significant bit first; at 24 bits a value is
// 0xRRGGBB and is stored blue, green, red.
inline std::vector<uint8_t> packPixelRow(const std::vector<uint32_t> &values,
                                         int32_t depth) {
  size_t rowBytes = ((values.size() * depth + 31) >> 3) & ~size_t{3};
  std::vector<uint8_t> row(rowBytes, 0);
  for (size_t x = 0; x < values.size(); ++x) {
    if (depth == 24) {
      row[3 * x] = static_cast<uint8_t>(values[x]);
      row[3 * x + 1] = static_cast<uint8_t>(values[x] >> 8);
      row[3 * x + 2] = static_cast<uint8_t>(values[x] >> 16);
      continue;
    }
    for (int32_t b = 0; b < depth; ++b) {
      size_t bit = x * depth + b;
      if (values[x] >> (depth - 1 - b) & 1)
        row[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
    }
  }
  return row;
}

#endif
