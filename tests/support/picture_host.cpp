/*
 * Makes repeatable pseudo-random pictures, saves them through the host side of the filter and
 * compares a loaded page with the picture it came from. The same TestPicture is the source of the
 * save and the yardstick of the comparison, so its row size and palette layout must suit both.
 * Comparisons answer an empty string for a match, else the first difference, with rows checked
 * before the palette.
 */
#include "support/picture_host.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "support/load_harness.h"
#include "support/save_host.h"
#include "vxkernel/vxkernel.h"

namespace {

int32_t alignedRowBytes(int32_t width, int32_t bitsPerPixel) {
  return static_cast<int32_t>(((int64_t{width} * bitsPerPixel + 31) >> 3) &
                              ~int64_t{3});
}

// Compares the pixel bits alone. The filler after them is random in a test picture, so comparing
// whole rows would report false differences.
bool sameBits(const uint8_t *a, const uint8_t *b, int64_t bits) {
  int64_t whole = bits / 8;
  if (whole > 0 && std::memcmp(a, b, static_cast<size_t>(whole)) != 0)
    return false;
  int rest = static_cast<int>(bits % 8);
  if (rest == 0) return true;
  // Keeps the top bits of the last byte: with 3 left over, 0xff00 >> 3 is 0x1fe0, cut to 0xe0.
  auto mask = static_cast<uint8_t>(0xff00 >> rest);
  return (a[whole] & mask) == (b[whole] & mask);
}

std::string compareRows(const LoadResult &load, const TestPicture &p) {
  // Expects one strip per row, in order from the top: strip y is compared with row y below.
  if (load.strips.size() != size_t(p.height))
    return "fltLoad delivered another number of rows";
  for (int32_t y = 0; y < p.height; ++y)
    if (!sameBits(load.strips[y].pixels.data(),
                  p.pixels.data() + size_t(y) * p.rowBytes,
                  int64_t{p.width} * p.bitsPerPixel))
      return "row " + std::to_string(y) + " differs";
  return "";
}

std::string comparePalette(const LoadResult &load, const TestPicture &p) {
  if (p.bitsPerPixel > 8)
    return load.palette.empty() ? "" : "a palette for a 24-bit picture";
  // A 4-bit picture needs exactly 16 entries. Entry i lies at 8 + 4 * i in the block, and just its
  // first three bytes are compared.
  size_t colours = size_t{1} << p.bitsPerPixel;
  if (load.palette.size() != colours) return "the palette has another size";
  for (size_t i = 0; i < colours; ++i)
    if (std::memcmp(&load.palette[i], &p.paletteBlock[8 + 4 * i], 3) != 0)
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
  // The seed alone fixes the sequence, so equal arguments give equal pictures. Pixels are drawn
  // before the palette; changing that order would change every picture that has a palette.
  uint32_t state = seed * 2654435761u + 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // Takes a middle byte, because the low bits of such a generator repeat after short periods.
    return static_cast<uint8_t>(state >> 16);
  };
  p.pixels.resize(size_t(p.rowBytes) * size_t(height));
  for (uint8_t &byte : p.pixels) byte = next();
  // Above 8 bits there are no colours, and the block is just its 8 leading bytes, all zero.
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
  auto setup = std::make_unique<SaveSetup>(
      &bitmap->base, path, target.formatCode, picture.bitsPerPixel);
  for (int32_t y = 0; y < picture.height; ++y) {
    auto row = picture.pixels.begin() + ptrdiff_t(y) * picture.rowBytes;
    setup->host.rows.emplace_back(row, row + picture.rowBytes);
  }
  setup->host.paletteBlock = picture.paletteBlock;
  // The host's block has room for 256 entries (1032 bytes) at every depth; those past the
  // picture's own are zero.
  setup->host.paletteBlock.resize(8 + 4 * 256);
  setup->request.flags = target.requestFlags;
  setup->options.flags = target.optionFlags;
  setup->options.pageNumber = target.pageNumber;
  SaveCalls calls;
  calls.status = setup->save();
  // Each log entry that matches adds one, so a test can check that begin and end calls pair up.
  for (const std::string &call : setup->host.log) {
    calls.beginRows += call == "begin";
    calls.endRows += call == "end";
  }
  calls.getRows = setup->host.getCalls();
  vxBitmapDestroy(bitmap);
  return calls;
}

std::string compareLoadedPage(const std::string &path, int32_t page,
                              const TestPicture &picture) {
  LoadSettings settings;
  settings.page = page;
  // Tells recordStrip how much of each row to copy, which compareRows then relies on when it reads
  // the strips.
  settings.rowBytes = picture.rowBytes;
  LoadResult load = loadPicture(path, settings);
  // A failed load may have delivered part of the rows, so its status is reported instead of a row
  // difference.
  if (load.status != STATUS_OK)
    return "fltLoad answered " + std::to_string(load.status);
  std::string differs = compareRows(load, picture);
  return differs.empty() ? comparePalette(load, picture) : differs;
}
