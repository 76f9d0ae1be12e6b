#include "support/picture_host.h"

#include <cstring>

#include "vxkernel/vxkernel.h"

namespace {

int32_t alignedRowBytes(int32_t width, int32_t bitsPerPixel) {
  return static_cast<int32_t>(((int64_t{width} * bitsPerPixel + 31) >> 3) &
                              ~int64_t{3});
}

// The host's side of one save: the picture and the row buffer it lends.
struct RowHost {
  const TestPicture *picture;
  std::vector<uint8_t> row;
  SaveCalls calls;
};

int32_t ILBM_CALL beginRows(HostBitmap *, void **rowContext, int32_t, int32_t *,
                            uint8_t **rowBuffer, int32_t rowsPerStrip,
                            void *host, void *, uint8_t **palette) {
  auto *h = static_cast<RowHost *>(host);
  ++h->calls.beginRows;
  h->row.assign(static_cast<size_t>(h->picture->rowBytes) *
                    static_cast<size_t>(rowsPerStrip > 0 ? rowsPerStrip : 1),
                0);
  *rowContext = h;
  *rowBuffer = h->row.data();
  *palette = const_cast<uint8_t *>(h->picture->paletteBlock.data());
  return STATUS_OK;
}

int32_t ILBM_CALL getRows(HostBitmap *, void *rowContext, uint8_t *rowBuffer,
                          int32_t firstRow, int32_t rowCount, int32_t, void *,
                          void *, uint8_t *) {
  auto *h = static_cast<RowHost *>(rowContext);
  const TestPicture &p = *h->picture;
  ++h->calls.getRows;
  if (firstRow < 0 || rowCount < 1 || firstRow + rowCount > p.height)
    return STATUS_BAD_FORMAT;
  std::memcpy(rowBuffer, p.pixels.data() + size_t(firstRow) * p.rowBytes,
              size_t(rowCount) * p.rowBytes);
  return STATUS_OK;
}

int32_t ILBM_CALL endRows(HostBitmap *, void **rowContext, int32_t *,
                          uint8_t **, uint8_t **) {
  ++static_cast<RowHost *>(*rowContext)->calls.endRows;
  return STATUS_OK;
}

// Compares the significant bits of one loaded row with the picture's row.
struct RowCompare {
  const TestPicture *picture = nullptr;
  int32_t rows = 0;
  std::string differs;
};

bool sameBits(const uint8_t *a, const uint8_t *b, int64_t bits) {
  int64_t whole = bits / 8;
  if (std::memcmp(a, b, static_cast<size_t>(whole)) != 0) return false;
  int rest = static_cast<int>(bits % 8);
  if (rest == 0) return true;
  auto mask = static_cast<uint8_t>(0xff00 >> rest);
  return (a[whole] & mask) == (b[whole] & mask);
}

int32_t ILBM_CALL compareRow(void *data, HostBitmap *, uint8_t *pixels, int32_t,
                             int32_t firstRow, int32_t, void *) {
  auto *c = static_cast<RowCompare *>(data);
  const TestPicture &p = *c->picture;
  ++c->rows;
  if (firstRow >= p.height) {
    c->differs = "more rows than the picture has";
  } else if (!sameBits(pixels, p.pixels.data() + size_t(firstRow) * p.rowBytes,
                       int64_t{p.width} * p.bitsPerPixel)) {
    c->differs = "row " + std::to_string(firstRow) + " differs";
  }
  return c->differs.empty() ? STATUS_OK : STATUS_BAD_FORMAT;
}

std::string comparePalette(const VxBitmap &bitmap, const TestPicture &p) {
  if (p.bitsPerPixel > 8)
    return bitmap.palette ? "a palette for a 24-bit picture" : "";
  int32_t colours = 1 << p.bitsPerPixel;
  if (bitmap.paletteCount != colours) return "the palette has another size";
  for (int32_t i = 0; i < colours; ++i)
    if (std::memcmp(&bitmap.palette[i], &p.paletteBlock[8 + 4 * size_t(i)],
                    3) != 0)
      return "palette entry " + std::to_string(i) + " differs";
  return "";
}

}  // namespace

TestPicture makeTestPicture(int32_t width, int32_t height, int32_t bitsPerPixel,
                            uint32_t seed) {
  TestPicture p;
  p.width = width;
  p.height = height;
  p.bitsPerPixel = bitsPerPixel;
  p.rowBytes = alignedRowBytes(width, bitsPerPixel);
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<uint8_t>(state >> 16);
  };
  p.pixels.resize(size_t(p.rowBytes) * size_t(height));
  for (uint8_t &byte : p.pixels) byte = next();
  size_t colours = bitsPerPixel <= 8 ? size_t{1} << bitsPerPixel : 0;
  p.paletteBlock.assign(8 + 4 * colours, 0);
  for (size_t i = 0; i < colours; ++i)
    for (size_t c = 0; c < 3; ++c) p.paletteBlock[8 + 4 * i + c] = next();
  return p;
}

SaveCalls saveTestPicture(const std::string &path, const TestPicture &picture,
                          const SaveTarget &target) {
  VxBitmap *bitmap =
      vxBitmapCreate(picture.width, picture.height, picture.bitsPerPixel, 0);
  RowHost host{&picture, {}, {}};
  SaveOptions options{};
  options.flags = target.optionFlags;
  options.pageNumber = target.pageNumber;
  SaveRequest request{};
  request.fileName = path.c_str();
  request.bitmap = &bitmap->base;
  request.bitsPerPixel = picture.bitsPerPixel;
  request.formatCode = target.formatCode;
  request.flags = target.requestFlags;
  request.rowParam1 = &host;
  request.beginRows = beginRows;
  request.getRows = getRows;
  request.endRows = endRows;
  request.options = &options;
  host.calls.status = fltSave(&request);
  vxBitmapDestroy(bitmap);
  return host.calls;
}

int32_t loadThrough(const std::string &path, int32_t page, HostBitmap *bitmap,
                    RowCallback callback, void *callbackData) {
  LoadOptions options{};
  options.pageNumber = page;
  LoadRequest request{};
  request.fileName = path.c_str();
  request.bitmap = bitmap;
  request.rowCallback = callback;
  request.callbackData = callbackData;
  request.options = &options;
  return fltLoad(&request);
}

std::string compareLoadedPage(const std::string &path, int32_t page,
                              const TestPicture &picture) {
  VxBitmap *bitmap = vxBitmapCreate(1, 1, 8, 0);
  RowCompare compare;
  compare.picture = &picture;
  int32_t status = loadThrough(path, page, &bitmap->base, compareRow, &compare);
  std::string differs = compare.differs;
  if (differs.empty() && status != STATUS_OK)
    differs = "fltLoad answered " + std::to_string(status);
  if (differs.empty() && compare.rows != picture.height)
    differs = "fltLoad delivered another number of rows";
  if (differs.empty()) differs = comparePalette(*bitmap, picture);
  vxBitmapDestroy(bitmap);
  return differs;
}
