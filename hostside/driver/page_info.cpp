// fltInfo through a kernel handle of the tool's own.
#include "hostside/driver/page_info.h"

#include <cerrno>
#include <cstring>

#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/unfinished_edit.h"
#include "vxkernel/vxkernel.h"

namespace {

std::string trimmedText(const uint16_t *units, size_t capacity) {
  std::string text;
  for (size_t i = 0; i < capacity && units[i] != 0; ++i)
    text += units[i] < 0x80 ? static_cast<char>(units[i]) : '?';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Opens `path` for reading through the kernel (the kernel only answers -1;
// the caller has the system's reason for a file that does not open).
int32_t openThroughKernel(const std::string &path) {
  int32_t file =
      kernelOpen(path.c_str(), KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  if (file == -1)
    throw HostError("cannot open (not a regular file, or larger than 2 GiB)",
                    ErrorKind::TooLarge);
  return file;
}

// Opens `path` for reading through the kernel, with the system's reason on
// failure.
int32_t openForReading(const std::string &path) {
  FILE *probe = std::fopen(path.c_str(), "rb");
  if (!probe) throw HostError(std::string("cannot open: ") + strerror(errno));
  std::fclose(probe);
  return openThroughKernel(path);
}

// fltInfo of page `page` of the kernel file `file`, which it closes.
int32_t askKernelFile(int32_t file, int32_t page, PageInfo *info) {
  InfoRecord record{};
  LoadOptions options{};
  options.pageNumber = page;
  InfoRequest request{};
  request.file = file;
  request.info = &record;
  request.options = &options;
  int32_t status = fltInfo(&request);
  kernelClose(file);
  if (status != STATUS_OK) return status;
  info->formatCode = record.formatCode;
  info->width = record.width;
  info->height = record.height;
  info->bitsPerPixel = record.bitsPerPixel;
  info->colorOrder = record.colorOrder;
  info->pageNumber = record.pageNumber;
  info->pageCount = record.pageCount;
  info->compression =
      trimmedText(record.compressionName, sizeof record.compressionName / 2);
  return status;
}

}  // namespace

int32_t askFilter(const std::string &path, int32_t page, PageInfo *info) {
  return askKernelFile(openForReading(path), page, info);
}

int32_t askFilter(const IffFile &file, int32_t page, PageInfo *info) {
  file.file();  // throws the system's reason when it did not open
  return askKernelFile(openThroughKernel(file.path()), page, info);
}

PageInfo describePage(const IffFile &file, int32_t page) {
  refuseUnfinishedEdit(file);
  return describeEditedPage(file, page);
}

PageInfo describeEditedPage(const IffFile &file, int32_t page) {
  PageInfo info;
  int32_t status = askFilter(file, page, &info);
  if (status != STATUS_OK)
    throw HostError(readStatusText(status, file, page),
                    readStatusKind(status, file));
  // The filter describes and decodes every compression code but none as
  // ByteRun1; a code above ByteRun1 names another coding, refused here
  // rather than shown as noise.
  std::string compression = unsupportedCompressionText(file, page);
  if (!compression.empty())
    throw HostError(compression, ErrorKind::Unsupported);
  return info;
}

void checkPageExists(int32_t page, int32_t pageCount) {
  if (page >= 1 && page <= pageCount) return;
  throw HostError(noSuchPageText(page, pageCount));
}

RowLayout rowLayoutOf(const PageInfo &page) {
  int32_t bits = page.bitsPerPixel;
  if (bits >= 1 && bits <= 8) return RowLayout::PackedIndexes;
  if (bits == 24)
    return page.colorOrder == COLOR_ORDER_BGR ? RowLayout::BlueGreenRed
                                              : RowLayout::RedGreenBlue;
  if (bits > 8 && bits % 3 == 0) return RowLayout::DeepRgb;
  if (bits == kRgbaPlanes8 || bits == kRgbaPlanes16) return RowLayout::DeepRgba;
  return RowLayout::Unknown;
}

std::string colourOrderText(const PageInfo &page) {
  switch (rowLayoutOf(page)) {
    case RowLayout::PackedIndexes:
      return page.colorOrder == COLOR_ORDER_GRAY ? "gray" : "indexed";
    case RowLayout::BlueGreenRed:
      return "blue-green-red";
    case RowLayout::RedGreenBlue:
      return "red-green-blue (HAM)";
    case RowLayout::DeepRgb:
      return "blue-green-red, " + std::to_string(page.bitsPerPixel / 3) +
             " bits each";
    case RowLayout::DeepRgba:
      return "alpha-blue-green-red, " +
             std::to_string(page.bitsPerPixel / kRgbaComponents) + " bits each";
    case RowLayout::Unknown:
      break;
  }
  return "unknown (" + std::to_string(page.bitsPerPixel) + " bitplanes)";
}

std::string colourOrderName(const PageInfo &page) {
  switch (rowLayoutOf(page)) {
    case RowLayout::PackedIndexes:
      return page.colorOrder == COLOR_ORDER_GRAY ? "gray" : "indexed";
    case RowLayout::BlueGreenRed:
    case RowLayout::DeepRgb:
      return "bgr";
    case RowLayout::DeepRgba:
      return "abgr";
    case RowLayout::RedGreenBlue:
      return "rgb";
    case RowLayout::Unknown:
      break;
  }
  return "unknown";
}
