#include "write/header_writer.h"

#include "format/bitmap_header.h"
#include "format/byte_order.h"
#include "format/chunk_id.h"
#include "format/format_codes.h"
#include "iff/file_io.h"
#include "ilbmfilter/kernel_services.h"
#include "write/write_state.h"

namespace {

constexpr uint8_t kSquarePixel = 1;  // xAspect = yAspect: a square pixel

// What follows the FORM size field, written in one piece:
//   0 "ILBM"   4 "BMHD"   8 size 20   12 BitmapHeader (20 bytes)
struct FormStart {
  uint32_t type;
  uint32_t bmhdId;
  uint32_t bmhdSize;
  BitmapHeader bmhd;
};
static_assert(sizeof(FormStart) == 32, "ILBM type, BMHD header and data");

void putBigEndian16(uint8_t *field, int32_t value) {
  field[0] = static_cast<uint8_t>(value >> 8);
  field[1] = static_cast<uint8_t>(value);
}

BitmapHeader bitmapHeaderFor(const ImageDescriptor *image) {
  BitmapHeader header{};
  putBigEndian16(header.width, image->width);
  putBigEndian16(header.height, image->height);
  header.nPlanes = static_cast<uint8_t>(image->bitsPerPixel);
  header.compression = isPackedFormat(image->formatCode) ? kCompressionByteRun1
                                                         : kCompressionNone;
  // The aspect pair is the shape of one pixel, not of the picture: the
  // bitmaps saved here have square pixels, whatever their size.
  header.xAspect = kSquarePixel;
  header.yAspect = kSquarePixel;
  putBigEndian16(header.pageWidth, image->width);
  putBigEndian16(header.pageHeight, image->height);
  return header;
}

}  // namespace

// At formStart: "FORM", 4 size bytes left open (MSG_END_BODY_WRITE fills
// them in), then FormStart above; the file is left 40 bytes past formStart.
int32_t writeHeader(int32_t file, ImageDescriptor *image) {
  auto *state = static_cast<IlbmWriteState *>(image->state);
  state->formStart = kernelSeek(file, 0, KERNEL_SEEK_CUR);
  if (state->formStart < 0) return STATUS_SEEK_FAILED;

  uint32_t formId = chunkId("FORM");
  readBigEndianLongs(&formId, 4);
  FormStart rest{chunkId("ILBM"), chunkId("BMHD"), kBmhdBytes,
                 bitmapHeaderFor(image)};
  readBigEndianLongs(&rest, 12);

  int32_t status = writeExactly(file, &formId, 4);
  if (status != STATUS_OK) return status;
  if (kernelSeek(file, 4, KERNEL_SEEK_CUR) < 0) return STATUS_SEEK_FAILED;
  return writeExactly(file, &rest, sizeof rest);
}
