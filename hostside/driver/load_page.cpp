// The host side of fltLoad: a bitmap without pixel storage and a row
// callback that converts each delivered row and passes it on.
#include "hostside/driver/load_page.h"

#include <algorithm>
#include <optional>

#include "decode/byterun1_unpack.h"
#include "format/bitmap_header.h"
#include "hostside/driver/filter_rows.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"

namespace {

bool isFullGrayRamp(const std::vector<Rgb> &palette) {
  for (size_t i = 0; i < palette.size(); ++i) {
    uint8_t v = grayValue(static_cast<int32_t>(i),
                          static_cast<int32_t>(palette.size()));
    if (palette[i] != Rgb{v, v, v}) return false;
  }
  return true;
}

// The header of the rows handed to the sink; the palette is the one the
// filter gave the bitmap, cut or padded to 2^bits entries.
PictureHeader rowsHeaderFor(const PageInfo &page, const VxBitmap &bitmap,
                            bool opaque) {
  PictureHeader header;
  header.width = page.width;
  header.height = page.height;
  RowLayout layout = rowLayoutOf(page);
  if (layout == RowLayout::DeepRgb) {
    header.kind =
        page.bitsPerPixel / 3 > 8 ? PixelKind::Rgb16 : PixelKind::Rgb8;
    return header;
  }
  if (layout == RowLayout::DeepRgba) {
    bool sixteen = page.bitsPerPixel == kRgbaPlanes16;
    header.kind = opaque ? (sixteen ? PixelKind::Rgb16 : PixelKind::Rgb8)
                         : (sixteen ? PixelKind::Rgba16 : PixelKind::Rgba8);
    return header;
  }
  if (layout != RowLayout::PackedIndexes) {
    header.kind = PixelKind::Rgb8;
    header.holdAndModify = layout == RowLayout::RedGreenBlue;
    return header;
  }
  std::vector<Rgb> palette(size_t{1} << page.bitsPerPixel);
  int32_t given = std::min<int32_t>(bitmap.paletteCount,
                                    static_cast<int32_t>(palette.size()));
  for (int32_t i = 0; i < given; ++i)
    palette[i] = Rgb{bitmap.palette[i].red, bitmap.palette[i].green,
                     bitmap.palette[i].blue};
  if (bitmap.base.colorOrder == COLOR_ORDER_GRAY || isFullGrayRamp(palette)) {
    header.kind = PixelKind::Gray;
    header.grayLevels = static_cast<int32_t>(palette.size());
  } else {
    header.kind = PixelKind::Indexed;
    header.palette = std::move(palette);
  }
  return header;
}

PictureHeader headerFor(const PageInfo &page, const VxBitmap &bitmap,
                        const PageExtras &extras) {
  PictureHeader header = rowsHeaderFor(page, bitmap, extras.opaque);
  header.xAspect = extras.xAspect;
  header.yAspect = extras.yAspect;
  bool indexes =
      header.kind == PixelKind::Indexed || header.kind == PixelKind::Gray;
  if (indexes && extras.transparentIndex >= 0 &&
      extras.transparentIndex < colourCountOf(header))
    header.transparentIndex = extras.transparentIndex;
  return header;
}

struct LoadContext {
  const PageInfo *page = nullptr;
  const PageExtras *extras = nullptr;
  RowSink *sink = nullptr;
  VxBitmap *bitmap = nullptr;
  RowLayout layout = RowLayout::Unknown;
  std::vector<uint8_t> row;  // one row in the sink's layout
  int32_t rowsDone = 0;
  std::optional<HostError> error;  // set when the tool stopped the load
};

// The delivered row in the sink's layout: converted into c.row, or the
// filter's own row when it already is (8-bit indexes, HAM's RGB).
const uint8_t *convertRow(LoadContext &c, const uint8_t *pixels) {
  const PageInfo &page = *c.page;
  switch (c.layout) {
    case RowLayout::PackedIndexes:
      if (page.bitsPerPixel == 8) return pixels;
      unpackIndexes(pixels, page.bitsPerPixel, page.width, c.row.data());
      break;
    case RowLayout::BlueGreenRed:
      swapRedBlue(pixels, page.width, c.row.data());
      break;
    case RowLayout::RedGreenBlue:
      return pixels;
    case RowLayout::DeepRgb:
      unpackDeepRgb(pixels, page.bitsPerPixel / 3, page.width,
                    page.bitsPerPixel / 3 > 8, c.row.data());
      break;
    case RowLayout::DeepRgba:
      unpackDeepRgba(pixels, page.bitsPerPixel / kRgbaComponents, page.width,
                     !c.extras->opaque, c.row.data());
      break;
    case RowLayout::Unknown:
      break;
  }
  return c.row.data();
}

int32_t ILBM_CALL onStrip(void *callbackData, HostBitmap *, uint8_t *pixels,
                          int32_t, int32_t firstRow, int32_t rowCount, void *) {
  auto &c = *static_cast<LoadContext *>(callbackData);
  try {
    if (firstRow != c.rowsDone) throw HostError("rows arrived out of order");
    if (c.rowsDone == 0) {
      PictureHeader header = headerFor(*c.page, *c.bitmap, *c.extras);
      c.row.resize(rowBytesOf(header));
      c.sink->begin(header);
    }
    size_t stride = filterRowBytes(c.page->width, c.page->bitsPerPixel);
    for (int32_t i = 0; i < rowCount && c.rowsDone < c.page->height; ++i) {
      c.sink->writeRow(convertRow(c, pixels + stride * static_cast<size_t>(i)));
      ++c.rowsDone;
    }
    return STATUS_OK;
  } catch (const std::exception &e) {  // nothing may unwind into the filter
    c.error = hostErrorOf(e);
    return kStoppedByTool;
  }
}

}  // namespace

PageExtras pageExtrasOf(const IffFile &file, int32_t page, bool opaque) {
  PageExtras extras;
  extras.opaque = opaque;
  std::optional<PageHeader> header = readPageHeader(file, page);
  if (!header || !header->hasBmhd) return extras;
  if (!opaque && header->masking == kMaskTransparentColour)
    extras.transparentIndex = header->transparentColour;
  if (hasNonSquarePixels(*header)) {
    extras.xAspect = header->xAspect;
    extras.yAspect = header->yAspect;
  }
  return extras;
}

namespace {

// The stored planes and whether the rows are raw, from the host's read of
// the BMHD when it is the one the filter described (same sides, and the
// same planes or HAM); otherwise the least: one plane, ByteRun1.
struct StoredRows {
  int64_t planes = 1;
  bool raw = false;
};

StoredRows storedRowsOf(const PageInfo &page,
                        const std::optional<PageHeader> &header) {
  StoredRows rows;
  if (!header || !header->hasBmhd || header->width != page.width ||
      header->height != page.height)
    return rows;
  bool ham = rowLayoutOf(page) == RowLayout::RedGreenBlue;
  if (ham ? !(header->camg.value_or(0) & kCamgHam)
          : header->planes != page.bitsPerPixel)
    return rows;
  rows.planes = header->planes + (header->masking == kMaskPlane ? 1 : 0);
  rows.raw = header->compression == kCompressionNone;
  return rows;
}

void checkRowsFit(const IffFile &file, const PageInfo &page) {
  std::optional<PageHeader> header = readPageHeader(file, page.pageNumber);
  if (!header) return;  // the filter tells what is wrong
  StoredRows stored = storedRowsOf(page, header);
  // Sides of at most ILBM_READ_MAX_SIDE and 255 planes: no product wraps.
  int64_t rowBytes = stored.planes * int64_t{planeRowBytesFor(page.width)};
  int64_t least =
      stored.raw ? rowBytes
                 : static_cast<int64_t>(leastByteRun1Bytes(uint64_t(rowBytes)));
  uint64_t needed =
      static_cast<uint64_t>(least) * static_cast<uint64_t>(page.height);
  if (needed > header->bytesFromChunks)
    throw HostError("the picture data is truncated: its " +
                        std::to_string(page.height) + " rows need at least " +
                        std::to_string(needed) + " bytes, and the file holds " +
                        std::to_string(header->bytesFromChunks) +
                        " from the picture's first chunk on",
                    ErrorKind::Damaged);
}

}  // namespace

void checkLoadable(const IffFile &file, const PageInfo &page) {
  if (rowLayoutOf(page) == RowLayout::Unknown)
    throw HostError("cannot convert a picture of " +
                        std::to_string(page.bitsPerPixel) +
                        " bitplanes: only 1 to 8, 24, HAM and 3 x N planes are "
                        "understood",
                    ErrorKind::Unsupported);
  if (page.width <= 0 || page.height <= 0)
    throw HostError("the picture is empty (" + std::to_string(page.width) +
                        " x " + std::to_string(page.height) + " pixels)",
                    ErrorKind::Damaged);
  checkRowsFit(file, page);
}

void loadPage(const IffFile &file, const PageInfo &page, RowSink &sink,
              const PageExtras &extras) {
  checkLoadable(file, page);
  // The bitmap only receives the palette and the colour order; rows go to
  // the callback, so it gets no pixel storage.
  BitmapPtr bitmap(vxBitmapCreate(page.width, page.height,
                                  std::min(page.bitsPerPixel, 64), 0));
  if (!bitmap) throw HostError("out of memory", ErrorKind::TooLarge);

  LoadContext context;
  context.page = &page;
  context.extras = &extras;
  context.sink = &sink;
  context.bitmap = bitmap.get();
  context.layout = rowLayoutOf(page);

  LoadOptions options{};
  options.pageNumber = page.pageNumber;
  LoadRequest request{};
  request.fileName = file.path().c_str();
  request.bitmap = &bitmap->base;
  request.rowCallback = onStrip;
  request.callbackData = &context;
  request.options = &options;
  int32_t status = fltLoad(&request);

  if (context.error) throw *context.error;
  // The header was read fine by fltInfo, so here it is the body.
  if (status == STATUS_BAD_FORMAT)
    throw HostError("damaged or truncated picture data (" +
                        std::to_string(context.rowsDone) + " of " +
                        std::to_string(page.height) + " rows decoded)",
                    ErrorKind::Damaged);
  if (status != STATUS_OK)
    throw HostError(readStatusText(status, file, page.pageNumber),
                    readStatusKind(status, file));
  if (context.rowsDone != page.height)
    throw HostError("the filter delivered " + std::to_string(context.rowsDone) +
                        " of " + std::to_string(page.height) + " rows",
                    ErrorKind::Damaged);
}
