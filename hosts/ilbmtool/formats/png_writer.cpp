// PNG output of our own: the chunks written here, the rows filtered and
// compressed by png_bands in bands of rows on several threads.
#include "ilbmtool/formats/png_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

#include "hostside/error/host_error.h"
#include "ilbmtool/formats/png_bands.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// IHDR colour types.
constexpr int kColourGray = 0;
constexpr int kColourRgb = 2;
constexpr int kColourPalette = 3;
constexpr int kColourRgba = 6;
// Pictures of at most this many filtered bytes are compressed at once
// (png_bands); 1920 x 1080 RGB is one. Bounds the memory it takes.
constexpr size_t kWholeBytes = 8 * 1024 * 1024;
// Compressed bytes gathered into one IDAT chunk: few chunk headers, little
// memory.
constexpr size_t kIdatBytes = 256 * 1024;

// libdeflate's levels for each trade-off, for pictures compressed at once
// and in bands alike, measured on the 4096 x 4096 benchmark pictures
// (bench/tool_bench.sh): the default is the cheapest level whose files are
// no larger than ffmpeg's PNGs of the same pixels.
// Filtered RGB rows keep little redundancy that more searching finds: level
// 1 is 6% larger than 4 in two thirds of its time. HAM rows through Sub
// repeat longer runs, which level 4 finds; unfiltered palette rows need 7.
struct TradeOff {
  int unfiltered;  // unfiltered rows (palette, low depths)
  int filtered;    // adaptively filtered rows
  int ham;         // HAM rows through Sub
};

TradeOff tradeOffOf(PngCompression compression) {
  switch (compression) {
    case PngCompression::Fast:
      return {1, 1, 1};
    case PngCompression::Small:
      return {9, 9, 9};
    case PngCompression::Default:
      break;
  }
  return {7, 1, 4};
}

void putBigEndian(uint8_t *out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

int bitDepthForValues(int32_t values) {
  return values <= 2 ? 1 : values <= 4 ? 2 : values <= 16 ? 4 : 8;
}

int bitDepthForLevels(int32_t levels) {
  bool exact = levels == 2 || levels == 4 || levels == 16;
  return exact ? bitDepthForValues(levels) : 8;
}

// Values of `depth` bits (1, 2 or 4), one a byte, packed most significant
// first into (width * depth + 7) / 8 bytes.
void packRow(const uint8_t *values, int32_t width, int depth, uint8_t *out) {
  int perByte = 8 / depth;
  size_t bytes = (static_cast<size_t>(width) * depth + 7) / 8;
  std::memset(out, 0, bytes);
  for (int32_t x = 0; x < width; ++x)
    out[x / perByte] |=
        static_cast<uint8_t>(values[x] << (8 - depth * (x % perByte + 1)));
}

}  // namespace

PngWriter::PngWriter(FILE *out, const PngOptions &options)
    : out_(out), options_(options) {}

PngWriter::~PngWriter() = default;

void PngWriter::writeBytes(const void *data, size_t length) {
  if (length == 0 || std::fwrite(data, 1, length, out_) == length) return;
  throw HostError("writing it failed: " + systemReason(errno));
}

void PngWriter::writeChunk(const char *type, const uint8_t *data,
                           size_t length) {
  uint8_t head[8];
  putBigEndian(head, static_cast<uint32_t>(length));
  std::memcpy(head + 4, type, 4);
  uLong crc = crc32(0, head + 4, 4);
  if (length > 0) crc = crc32(crc, data, static_cast<uInt>(length));
  uint8_t tail[4];
  putBigEndian(tail, static_cast<uint32_t>(crc));
  writeBytes(head, sizeof head);
  writeBytes(data, length);
  writeBytes(tail, sizeof tail);
}

void PngWriter::collectIdat(const uint8_t *data, size_t length) {
  idat_.insert(idat_.end(), data, data + length);
  if (idat_.size() >= kIdatBytes) flushIdat();
}

void PngWriter::flushIdat() {
  if (idat_.empty()) return;
  writeChunk("IDAT", idat_.data(), idat_.size());
  idat_.clear();
}

void PngWriter::writeHeaderChunks(int depth, int colourType) {
  writeBytes(kSignature, sizeof kSignature);
  uint8_t ihdr[13] = {};
  putBigEndian(ihdr, static_cast<uint32_t>(header_.width));
  putBigEndian(ihdr + 4, static_cast<uint32_t>(header_.height));
  ihdr[8] = static_cast<uint8_t>(depth);
  ihdr[9] = static_cast<uint8_t>(colourType);  // compression, filter, no
  writeChunk("IHDR", ihdr, sizeof ihdr);       // interlace: all 0
  if (colourType == kColourPalette) {
    std::vector<uint8_t> plte;
    for (const Rgb &c : header_.palette) {
      plte.push_back(c.red);
      plte.push_back(c.green);
      plte.push_back(c.blue);
    }
    writeChunk("PLTE", plte.data(), plte.size());
  }
  int32_t index = header_.transparentIndex;
  if (index >= 0 && index <= 255) {
    if (colourType == kColourPalette) {
      std::vector<uint8_t> alphas(static_cast<size_t>(index) + 1, 255);
      alphas[static_cast<size_t>(index)] = 0;
      writeChunk("tRNS", alphas.data(), alphas.size());
    } else if (colourType == kColourGray) {
      int32_t gray =
          grayThroughRamp_ ? grayValue(index, header_.grayLevels) : index;
      uint8_t trns[2] = {0, static_cast<uint8_t>(gray)};
      writeChunk("tRNS", trns, sizeof trns);
    }
  }
  // pHYs holds pixels per unit: a pixel x:y wide has y:x of them.
  if (header_.xAspect != 0 && header_.yAspect != 0 &&
      header_.xAspect != header_.yAspect) {
    uint8_t phys[9] = {};
    putBigEndian(phys, header_.yAspect);
    putBigEndian(phys + 4, header_.xAspect);
    writeChunk("pHYs", phys, sizeof phys);  // unit 0: unknown
  }
}

void PngWriter::begin(const PictureHeader &header) {
  header_ = header;
  int colourType = kColourRgb;
  bool sixteen =
      header.kind == PixelKind::Rgb16 || header.kind == PixelKind::Rgba16;
  depth_ = sixteen ? 16 : 8;
  if (header.kind == PixelKind::Indexed) {
    colourType = kColourPalette;
    depth_ = bitDepthForValues(static_cast<int32_t>(header.palette.size()));
  } else if (header.kind == PixelKind::Gray) {
    colourType = kColourGray;
    depth_ = bitDepthForLevels(header.grayLevels);
    grayThroughRamp_ = (1 << depth_) != header.grayLevels;
  } else if (header.kind == PixelKind::Rgba8 ||
             header.kind == PixelKind::Rgba16) {
    colourType = kColourRgba;
  }
  int channels = colourType == kColourRgba  ? 4
                 : colourType == kColourRgb ? 3
                                            : 1;
  size_t bits = static_cast<size_t>(header.width) * channels * depth_;
  size_t rowBytes = (bits + 7) / 8;
  PngBandSettings settings;
  settings.rowBytes = rowBytes;
  settings.step = (static_cast<size_t>(channels) * depth_ + 7) / 8;
  // Filters rarely pay off for palette and low-depth pictures. A HAM
  // pixel repeats two components of the one to its left (or takes a
  // palette colour): Sub leaves zeros there, and its files are 4% smaller
  // than those of rows filtered by the heuristic, which sums residues but
  // counts no runs.
  TradeOff levels = tradeOffOf(options_.compression);
  if (header.holdAndModify) {
    settings.fixed = PngFilter::Sub;
    settings.level = levels.ham;
  } else {
    settings.adaptive = colourType != kColourPalette && depth_ >= 8;
    settings.level = settings.adaptive ? levels.filtered : levels.unfiltered;
  }
  settings.threads = options_.threads;
  if (static_cast<size_t>(header.height) <= kWholeBytes / (rowBytes + 1))
    settings.wholeBytes = (rowBytes + 1) * static_cast<size_t>(header.height);
  row_.resize(std::max(rowBytes, static_cast<size_t>(header.width)));
  writeHeaderChunks(depth_, colourType);
  bands_ = std::make_unique<PngBands>(
      settings, [this](const uint8_t *data, size_t length) {
        collectIdat(data, length);
      });
}

void PngWriter::writeRow(const uint8_t *row) {
  const uint8_t *data = row;
  if (grayThroughRamp_) {
    for (int32_t x = 0; x < header_.width; ++x)
      row_[x] = grayValue(row[x], header_.grayLevels);
    data = row_.data();
  } else if (depth_ < 8) {
    packRow(row, header_.width, depth_, row_.data());
    data = row_.data();
  }
  bands_->addRow(data);
}

void PngWriter::finish() {
  bands_->finish();
  bands_.reset();
  flushIdat();
  writeChunk("IEND", nullptr, 0);
  if (std::fflush(out_) != 0 || std::ferror(out_))
    throw HostError("writing it failed: " + systemReason(errno));
}
