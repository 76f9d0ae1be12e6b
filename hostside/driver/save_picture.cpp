// The host side of fltSave: a bitmap without pixel storage, and row
// functions that pull each row from the plan's source when the filter asks;
// and fltDeletePage.
#include "hostside/driver/save_picture.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "format/format_codes.h"
#include "hostside/driver/filter_rows.h"
#include "hostside/driver/page_info.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "hostside/pixels/rows_ahead.h"

namespace {

constexpr size_t kPaletteBlockHead = 8;

struct SaveContext {
  EncodePlan *plan = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  size_t filterRowBytes = 0;
  int32_t nextRow = 0;
  std::vector<uint8_t> sourceRow;
  std::vector<uint8_t> filterRows;    // the row buffer handed to the filter
  std::vector<uint8_t> paletteBlock;  // 8 host bytes, then blue, green, red, 0
  std::optional<HostError> error;     // set when the tool stopped the save
  bool rowsAhead = false;
  // Last: stopped before the buffers its thread fills from go away.
  std::unique_ptr<RowsAhead> ahead;
};

// The palette block: 8 leading bytes the filter skips, then one 4-byte
// entry per colour.
std::vector<uint8_t> paletteBlockOf(const std::vector<Rgb> &palette) {
  std::vector<uint8_t> block(kPaletteBlockHead + 4 * 256);
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    uint8_t *entry = block.data() + kPaletteBlockHead + 4 * i;
    entry[0] = palette[i].blue;
    entry[1] = palette[i].green;
    entry[2] = palette[i].red;
  }
  return block;
}

void fillFilterRow(SaveContext &c, uint8_t *out, int32_t row) {
  c.plan->rows->readRow(c.sourceRow.data());
  // 8 and 24 bits a pixel store whole bytes, lower depths only set bits:
  // zero what is not stored, the alignment bytes at least.
  int32_t depth = c.plan->depth;
  size_t stored =
      depth % 8 == 0 ? static_cast<size_t>(c.width) * (depth / 8) : 0;
  std::memset(out + stored, 0, c.filterRowBytes - stored);
  if (depth == ILBM_WRITE_TRUECOLOR_BITS) {
    swapRedBlue(c.sourceRow.data(), c.width, out);
  } else if (!packIndexes(c.sourceRow.data(), depth, c.width, out)) {
    throw HostError("a pixel value lies outside the palette in row " +
                    std::to_string(row + 1));
  }
}

int32_t ILBM_CALL beginRows(HostBitmap *, void **rowContext,
                            int32_t bitsPerPixel, int32_t *,
                            uint8_t **rowBuffer, int32_t rowsPerStrip,
                            void *rowParam1, void *, uint8_t **palette) {
  auto &c = *static_cast<SaveContext *>(rowParam1);
  try {
    if (bitsPerPixel != c.plan->depth || rowsPerStrip < 1)
      throw HostError("unexpected row request");
    c.filterRowBytes = filterRowBytes(c.width, bitsPerPixel);
    c.filterRows.assign(c.filterRowBytes * static_cast<size_t>(rowsPerStrip),
                        0);
    c.sourceRow.assign(rowBytesOf(c.plan->rows->header()), 0);
    c.paletteBlock = paletteBlockOf(c.plan->palette);
    if (c.rowsAhead)
      c.ahead = std::make_unique<RowsAhead>(
          c.filterRowBytes, c.height,
          [&c](uint8_t *out, int32_t row) { fillFilterRow(c, out, row); });
    *rowContext = &c;
    *rowBuffer = c.filterRows.data();
    *palette = c.paletteBlock.data();
    return STATUS_OK;
  } catch (const std::exception &e) {
    c.error = hostErrorOf(e);
    return kStoppedByTool;
  }
}

int32_t ILBM_CALL getRows(HostBitmap *, void *rowContext, uint8_t *rowBuffer,
                          int32_t firstRow, int32_t rowCount, int32_t, void *,
                          void *, uint8_t *) {
  auto &c = *static_cast<SaveContext *>(rowContext);
  try {
    if (firstRow != c.nextRow) throw HostError("rows requested out of order");
    for (int32_t i = 0; i < rowCount && c.nextRow < c.height; ++i) {
      uint8_t *out = rowBuffer + c.filterRowBytes * static_cast<size_t>(i);
      if (c.ahead)
        c.ahead->take(out);
      else
        fillFilterRow(c, out, c.nextRow);
      ++c.nextRow;
    }
    return STATUS_OK;
  } catch (const std::exception &e) {
    c.error = hostErrorOf(e);
    return kStoppedByTool;
  }
}

int32_t ILBM_CALL endRows(HostBitmap *, void **, int32_t *, uint8_t **,
                          uint8_t **) {
  return STATUS_OK;  // the context owns the buffers
}

}  // namespace

void savePicture(const SaveTarget &target, EncodePlan &plan) {
  const PictureHeader &header = plan.rows->header();
  BitmapPtr bitmap(vxBitmapCreate(header.width, header.height, plan.depth, 0));
  if (!bitmap) throw HostError("out of memory", ErrorKind::TooLarge);

  SaveContext context;
  context.plan = &plan;
  context.width = header.width;
  context.height = header.height;
  context.rowsAhead = target.rowsAhead;

  SaveOptions options{};
  options.flags = target.pageFlags;
  options.pageNumber = target.pageNumber;
  SaveRequest request{};
  request.fileName = target.path.c_str();
  request.bitmap = &bitmap->base;
  request.bitsPerPixel = plan.depth;
  request.formatCode = target.formatCode;
  request.rowParam1 = &context;
  request.beginRows = beginRows;
  request.getRows = getRows;
  request.endRows = endRows;
  request.options = &options;
  errno = 0;  // the kernel's failed call leaves its reason here
  int32_t status = fltSave(&request);
  int error = errno;

  if (context.error) throw *context.error;
  if (status != STATUS_OK)
    throw HostError::about(
        target.name,
        writeStatusText(status, isCatFormat(target.formatCode), error),
        writeStatusKind(status));
  if (context.nextRow != context.height)
    throw HostError("the filter asked for " + std::to_string(context.nextRow) +
                    " of " + std::to_string(context.height) + " rows");
}

void removePage(const std::string &path, int32_t page, int32_t pageCount) {
  DeletePageRequest request{};
  request.fileName = path.c_str();
  request.pageNumber = page;
  int32_t status = fltDeletePage(&request);
  if (status != STATUS_OK)
    throw HostError(writeStatusText(status, true), writeStatusKind(status));
  // The filter does not check every write: a full disk shows up here.
  if (describeEditedPage(IffFile(path), 1).pageCount != pageCount - 1)
    throw HostError("the edited file does not read back as written");
}
