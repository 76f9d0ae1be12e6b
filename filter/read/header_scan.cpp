// One picture's chunks, from the first chunk inside its "FORM" up to BODY:
//   ...           chunks before BMHD are stepped over unseen
//   "BMHD" 20     the bitmap header (layout beside BitmapHeader)
//   "CAMG" 4      display mode; bit 0x800 HAM, bit 0x80 Extra Half-Brite
//   "CMAP" n      3 bytes per colour: red, green, blue
//   "BODY" ...    the stored rows; the walk ends after it
// CAMG, CMAP and BODY are also honoured in lower case.
#include "read/header_scan.h"

#include <cstring>

#include "format/bitmap_header.h"
#include "format/chunk_id.h"
#include "format/display_mode.h"
#include "iff/chunk_walk.h"
#include "ilbmfilter/kernel_services.h"
#include "protocol/sizes.h"
#include "read/read_state.h"

// The texts reported as compressionName, indexed as compressionNameOf
// says; the trailing blanks are part of the texts.
constexpr char16_t compressionNames[6][20] = {
    u"Run Length",
    u"Run Length + HAM6 ",
    u"Run Length + HAM8 ",
    u"No Compression",
    u"HAM6 ",
    u"HAM8 ",
};

namespace {

// A CAMG's data: one 32-bit display-mode word.
constexpr int32_t kDisplayModeBytes = 4;

// Steps over every chunk before "BMHD", then reads its 20 data bytes; the
// walk goes on right after them, whatever the BMHD's size says.
int32_t readBitmapHeader(ChunkWalk *walk, IlbmReadState *state) {
  Chunk chunk;
  for (;;) {
    int32_t got;
    ChunkRead read = readChunk(walk, kChunkHeaderBytes, &chunk, &got);
    if (read == CHUNK_OVERSIZED) return STATUS_BAD_FORMAT;
    if (read != CHUNK_READ) return STATUS_READ_FAILED;
    if (sameId(chunk.id, "BMHD")) break;
    if (!stepOver(walk, chunk)) return STATUS_BAD_FORMAT;
  }
  if (kernelRead(walk->file, &state->bmhd, sizeof state->bmhd) !=
      int32_t{sizeof state->bmhd})
    return STATUS_READ_FAILED;
  walk->position =
      chunk.start + kChunkHeaderBytes + int32_t{sizeof state->bmhd};
  return STATUS_OK;
}

// A read that comes back short (the file ends inside the CAMG) leaves the
// bytes it did not reach 0; one that fails answers false.
bool readDisplayMode(int32_t file, IlbmReadState *state) {
  uint8_t mode[kDisplayModeBytes] = {};
  if (kernelRead(file, mode, sizeof mode) < 0) return false;
  uint32_t word = uint32_t{mode[0]} << 24 | uint32_t{mode[1]} << 16 |
                  uint32_t{mode[2]} << 8 | mode[3];
  state->ham = (word & kCamgHam) ? 1 : 0;
  state->halfBrite = (word & kCamgExtraHalfbrite) ? 1 : 0;
  return true;
}

// Walks the chunks after BMHD up to and over the BODY, noting where CMAP and
// BODY data lie and what the last CAMG says.
int32_t findBody(ChunkWalk *walk, IlbmReadState *state) {
  for (;;) {
    Chunk chunk;
    int32_t got;
    if (readChunk(walk, kChunkHeaderBytes, &chunk, &got) != CHUNK_READ)
      return STATUS_BAD_FORMAT;
    int32_t dataStart = chunk.start + kChunkHeaderBytes;
    if (sameIdEitherCase(chunk.id, "BODY")) {
      state->bodyOffset = dataStart;
      stepOver(walk, chunk);  // the file is left after the BODY when it can
      return STATUS_OK;
    }
    if (sameIdEitherCase(chunk.id, "CAMG")) {
      // Taken as 4 bytes long whatever its size says: the next header is
      // read right after them (past the end when the file stops sooner).
      if (!readDisplayMode(walk->file, state)) return STATUS_READ_FAILED;
      walk->position = dataStart + kDisplayModeBytes;
      continue;
    }
    if (sameIdEitherCase(chunk.id, "CMAP")) {
      state->cmapOffset = dataStart;
      // Used only once a BODY follows, so the CMAP ends inside the file
      // and its size fits.
      state->cmapSize = static_cast<int32_t>(chunkEnd(chunk) - dataStart);
    }
    if (!stepOver(walk, chunk)) return STATUS_BAD_FORMAT;
  }
}

int32_t checkDepth(const IlbmReadState *state) {
  int32_t planes = state->bmhd.nPlanes;
  // No planes, no picture: its rows would take no bytes of the file, so a
  // few bytes could describe any number of pixel rows to deliver.
  if (planes == 0) return STATUS_BAD_FORMAT;
  if (planes == 16) return STATUS_UNSUPPORTED;
  if (state->cmapOffset != 0 && planes > 8) return STATUS_UNSUPPORTED;
  if (planes > 8 && state->ham) return STATUS_BAD_FORMAT;
  return STATUS_OK;
}

int32_t colorOrderOf(const IlbmReadState *state) {
  int32_t planes = state->bmhd.nPlanes;
  if (state->cmapOffset == 0 && planes <= 8) return COLOR_ORDER_GRAY;
  return planes == 24 ? COLOR_ORDER_BGR : COLOR_ORDER_INDEXED;
}

const char16_t *compressionNameOf(const IlbmReadState *state) {
  int32_t planes = state->bmhd.nPlanes;
  int32_t index = state->bmhd.compression == kCompressionNone ? 3 : 0;
  if (state->ham) index += planes == 6 ? 1 : planes == 8 ? 2 : 0;
  return compressionNames[index];
}

int32_t describe(ImageDescriptor *image, const IlbmReadState *state) {
  const BitmapHeader &bmhd = state->bmhd;
  int32_t width = bmhdWord(bmhd.width);
  int32_t height = bmhdWord(bmhd.height);
  int32_t bitsPerPixel = state->ham ? 24 : bmhd.nPlanes;
  int64_t imageSize = imageSizeFor(width, height, bitsPerPixel);
  if (!isReadableImageSize(imageSize)) return STATUS_TOO_LARGE;
  int32_t storedPlanes = bmhd.nPlanes + (bmhd.masking == kMaskPlane ? 1 : 0);

  image->colorOrder = colorOrderOf(state);
  image->width = width;
  image->height = height;
  image->bitsPerPixel = bitsPerPixel;
  image->imageSize = static_cast<int32_t>(imageSize);
  // ILBM_READ_MAX_SIDE pixels of at most 255 planes fit an int32.
  image->pixelRowBytes =
      static_cast<int32_t>(pixelRowBytesFor(width, bitsPerPixel));
  image->orientation = ORIENTATION_TOP_DOWN;
  image->rowsPerStrip = 1;
  std::memcpy(image->compressionName, compressionNameOf(state),
              sizeof image->compressionName);
  image->planeRowBytes = planeRowBytesFor(width);
  image->fileRowBytes = storedPlanes * image->planeRowBytes;
  image->bodyOffset = state->bodyOffset;
  return STATUS_OK;
}

}  // namespace

int32_t scanIlbmHeader(int32_t file, int32_t chunksStart,
                       ImageDescriptor *image) {
  auto *state = static_cast<IlbmReadState *>(image->state);
  state->ham = 0;
  state->halfBrite = 0;
  state->cmapOffset = 0;
  state->bodyOffset = 0;

  ChunkWalk walk{file, chunksStart};
  int32_t status = readBitmapHeader(&walk, state);
  if (status != STATUS_OK) return status;
  if (bmhdWord(state->bmhd.width) > ILBM_READ_MAX_SIDE ||
      bmhdWord(state->bmhd.height) > ILBM_READ_MAX_SIDE)
    return STATUS_TOO_LARGE;
  status = findBody(&walk, state);
  if (status != STATUS_OK) return status;
  status = checkDepth(state);
  if (status != STATUS_OK) return status;
  return describe(image, state);
}
