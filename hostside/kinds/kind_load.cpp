// The rows of each kind gathered as stored bitplanes (or chunky bytes), then
// turned into pixels by the decoding kernels the filter runs (codec/decode/):
// interleaved planes from a stream (raw or ByteRun1), an ACBM's whole
// planes read in bands of rows where they lie, and vertically coded planes
// a row at a time from their chunks.
#include "hostside/kinds/kind_load.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "decode/bitplanes.h"
#include "decode/byterun1_unpack.h"
#include "decode/gray_ramp.h"
#include "decode/halfbrite.h"
#include "decode/ham.h"
#include "format/bitmap_header.h"
#include "hostside/driver/filter_rows.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/chunk_stream.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/iff_reader.h"
#include "hostside/iff/page_header.h"
#include "hostside/kinds/line_palettes.h"
#include "hostside/kinds/run_rows.h"
#include "hostside/kinds/true_colour_forms.h"
#include "hostside/kinds/vertical_rle.h"
#include "hostside/pixels/rows_ahead.h"

namespace {

constexpr int32_t kMostPlanes = 8;  // one byte a pixel value
// True colour: red, green and blue planes of the same count, least
// significant first, red's first; at most 8 each, one byte a component.
constexpr int32_t kComponents = 3;
constexpr int32_t kMostComponentBits = 8;
constexpr size_t kPixelsPerByte = 8;

size_t planeRowBytes(int32_t width) { return size_t(planeRowBytesFor(width)); }

// A PBM row: one byte a pixel, padded to an even width.
size_t chunkyRowBytes(int32_t width) { return size_t(width) + (width & 1); }

bool hasMaskPlane(const KindPicture &p) {
  return p.kind != IffKind::Pbm && p.header.masking == kMaskPlane;
}

// The bytes one row takes as stored: chunky, or every plane and the mask.
size_t storedRowBytes(const KindPicture &p) {
  if (p.kind == IffKind::Pbm) return chunkyRowBytes(p.header.width);
  return planeRowBytes(p.header.width) *
         size_t(p.header.planes + (hasMaskPlane(p) ? 1 : 0));
}

std::string codingName(uint8_t compression) {
  if (compression == kCompressionVertical) return "vertical RLE";
  const char *name = compressionCodeName(compression);
  return name ? name : "compression " + std::to_string(compression);
}

bool codingKnown(const KindPicture &p) {
  if (p.kind == IffKind::Acbm) return p.header.compression == kCompressionNone;
  if (p.header.compression <= kCompressionByteRun1) return true;
  return p.header.compression == kCompressionVertical && p.kind != IffKind::Pbm;
}

// Planes of red, green and blue (24, or 3 x N of fewer bits each); PBM
// bytes are always palette values.
bool isTrueColour(const KindPicture &p) {
  return p.kind != IffKind::Pbm && p.header.planes > kMostPlanes;
}

bool trueColourKnown(int32_t planes) {
  return planes % kComponents == 0 &&
         planes / kComponents <= kMostComponentBits;
}

// Colours that change from line to line, of planar pictures only: a PBM's
// are left out (kindNotes says so).
bool hasLinePalettes(const KindPicture &p) {
  return p.kind != IffKind::Pbm && p.lineChunk != LineChunk::None;
}

// A transparent colour in rows made as RGB (their palette changes from line
// to line): the rows become RGBA, that value's pixels clear.
bool keyedByColour(const KindPicture &p) {
  return hasLinePalettes(p) && !isTrueColour(p) &&
         !(p.header.camg.value_or(0) & kCamgHam) &&
         p.header.masking == kMaskTransparentColour &&
         p.header.transparentColour < (1u << p.header.planes);
}

// PBM bytes are never HAM codes.
bool isHam(const KindPicture &p) {
  return p.kind != IffKind::Pbm && (p.header.camg.value_or(0) & kCamgHam);
}

// A pixel's bits as the filter describes and holds it: HAM as 24-bit colour.
int32_t heldBits(const KindPicture &p) {
  return isHam(p) ? ILBM_WRITE_TRUECOLOR_BITS : p.header.planes;
}

[[noreturn]] void refuse(const std::string &message,
                         ErrorKind kind = ErrorKind::Damaged) {
  throw HostError(message, kind);
}

void checkHeader(const KindPicture &p) {
  std::string data = p.kind == IffKind::Acbm ? "ABIT" : "BODY";
  std::string picture = "the " + kindName(p.kind) + " picture";
  if (p.cut && (!p.header.hasBmhd || !p.hasBody))
    refuse("damaged or truncated " + kindName(p.kind) + " file: its " +
           printableBytes(p.cut->id) + " chunk records " +
           byteCount(p.cut->size) + ", only " + std::to_string(p.cut->there) +
           " of them are there");
  if (!p.header.hasBmhd) refuse(picture + " has no BMHD chunk");
  if (!p.hasBody) refuse(picture + " has no " + data + " chunk");
  if (p.header.width <= 0 || p.header.height <= 0)
    refuse("the picture is empty (" + std::to_string(p.header.width) + " x " +
           std::to_string(p.header.height) + " pixels)");
  if (p.header.width > ILBM_READ_MAX_SIDE ||
      p.header.height > ILBM_READ_MAX_SIDE)
    refuse("the picture is too large: " + std::to_string(p.header.width) +
               " x " + std::to_string(p.header.height) + " pixels, more than " +
               std::to_string(ILBM_READ_MAX_SIDE) + " on a side",
           ErrorKind::TooLarge);
  // Fewer planes than HAM6 are HAM6 with its top planes clear.
  if (isHam(p) && p.header.planes > kHam6Planes &&
      p.header.planes != kHam8Planes)
    refuse("cannot convert a HAM picture of " +
               std::to_string(p.header.planes) +
               " bitplanes of this kind: only HAM of up to 6 planes and HAM8 "
               "are understood",
           ErrorKind::Unsupported);
  bool planesKnown =
      isTrueColour(p) ? trueColourKnown(p.header.planes)
                      : p.header.planes >= 1 && p.header.planes <= kMostPlanes;
  if (!planesKnown)
    refuse("cannot convert a picture of " + std::to_string(p.header.planes) +
               " bitplanes: only 1 to 8, and 3 x N up to 24, are understood "
               "for this kind",
           ErrorKind::Unsupported);
  if (!codingKnown(p))
    refuse("compression type " + std::to_string(p.header.compression) +
               " is not supported for " + kindName(p.kind) + " pictures",
           ErrorKind::Unsupported);
}

// The rows as the filter would hold them (4-byte aligned rows of heldBits
// a pixel) stay within ILBM_MAX_IMAGE_SIZE; the stored data is at
// least as long as the rows take at the least.
void checkSizes(const KindPicture &p) {
  // Sides of at most ILBM_READ_MAX_SIDE and 24 bits: no product wraps.
  uint64_t held = (uint64_t(p.header.width) * uint64_t(heldBits(p)) + 31) / 32 *
                  4 * uint64_t(p.header.height);
  if (held > uint64_t{ILBM_MAX_IMAGE_SIZE})
    refuse("the picture is too large: " + std::to_string(p.header.width) +
               " x " + std::to_string(p.header.height) + " pixels of " +
               (isHam(p) ? "24-bit colour"
                         : std::to_string(p.header.planes) + " planes") +
               " take more than " + std::to_string(ILBM_MAX_IMAGE_SIZE) +
               " bytes",
           ErrorKind::TooLarge);
  if (p.header.compression == kCompressionVertical) return;  // one VDAT a plane
  uint64_t row = storedRowBytes(p);
  uint64_t least =
      p.header.compression == kCompressionNone ? row : leastByteRun1Bytes(row);
  uint64_t needed = least * uint64_t(p.header.height);
  if (needed > p.bodyBytes)
    refuse("the picture data is truncated: its " +
           std::to_string(p.header.height) + " rows need at least " +
           std::to_string(needed) + " bytes, and its " +
           (p.kind == IffKind::Acbm ? "ABIT" : "BODY") + " chunk holds " +
           std::to_string(p.bodyBytes));
}

// The colour of every pixel value: the CMAP cut or padded with black to
// 2^planes (256 for PBM, whose bytes may hold any value), colours 32 to 63
// of an Extra Halfbrite picture its first 32 at half brightness unless the
// CMAP gives all 64, as the filter takes them.
std::vector<Rgb> paletteOf(const KindPicture &p) {
  size_t count = p.kind == IffKind::Pbm ? 256 : size_t{1} << p.header.planes;
  std::vector<Rgb> palette(count);
  for (size_t i = 0; i < count && i < p.cmap.size(); ++i)
    palette[i] = p.cmap[i];
  if (extendsHalfbrite(p.header.camg.value_or(0) & kCamgExtraHalfbrite,
                       isHam(p), p.header.planes, int32_t(p.cmap.size())))
    addHalfbrite(palette.data());
  return palette;
}

// Without a CMAP: the gray levels of the planes, as the filter takes them.
std::vector<Rgb> grayRampOf(const KindPicture &p) {
  int32_t levels = 1 << p.header.planes;
  std::vector<Rgb> ramp;
  for (int32_t i = 0; i < levels; ++i) {
    uint8_t v = grayLevel(i, levels);
    ramp.push_back(Rgb{v, v, v});
  }
  return ramp;
}

PictureHeader headerOf(const KindPicture &p, bool alpha, bool opaque) {
  PictureHeader header;
  header.width = p.header.width;
  header.height = p.header.height;
  PageExtras extras = kindExtrasOf(p);
  header.xAspect = extras.xAspect, header.yAspect = extras.yAspect;
  if (alpha || isHam(p) || isTrueColour(p) || hasLinePalettes(p)) {
    header.kind = alpha ? PixelKind::Rgba8 : PixelKind::Rgb8;
    header.holdAndModify = !alpha && isHam(p);
    return header;
  }
  if (p.hasCmap) {
    header.kind = PixelKind::Indexed;
    header.palette = paletteOf(p);
  } else {
    header.kind = PixelKind::Gray;
    header.grayLevels = 1 << p.header.planes;
  }
  if (!opaque && p.header.masking == kMaskTransparentColour &&
      p.header.transparentColour < colourCountOf(header))
    header.transparentIndex = p.header.transparentColour;
  return header;
}

// The changes the picture's per-line palette chunk makes, row by row.
LinePalettes linePalettesOf(const BoundedFile &file, const KindPicture &p) {
  if (!hasLinePalettes(p)) return {};
  std::vector<uint8_t> data(size_t(p.lineChunkBytes));  // the walk checked it
  file.read(p.lineChunkAt, data.data(), data.size());
  return linePalettesOf(p.lineChunk, data.data(), data.size(), p.header.height,
                        p.header.camg.value_or(0) & kCamgLace);
}

// Turns each stored row, given as its plane rows (the mask's last), or a
// PBM's chunky row, into the sink's row, rows in order from the top, each
// with its own palette when it changes from line to line.
class RowMaker {
 public:
  RowMaker(const KindPicture &p, const PictureHeader &header,
           LinePalettes lines)
      : p_(p),
        header_(header),
        kernels_(processorKernels()),
        values_(planeRowBytes(p.header.width) * kPixelsPerByte),
        lines_(std::move(lines)) {
    // HAM's palette codes too take the gray levels without a CMAP; true
    // colour has no palette.
    if (!isTrueColour(p)) colours_ = p.hasCmap ? paletteOf(p) : grayRampOf(p);
    coloursChanged();
    out_.resize(size_t(p.header.width) * bytesPerPixel(header.kind));
  }

  // A PBM whose stored bytes are the sink's values as they are.
  bool passesStored() const {
    return p_.kind == IffKind::Pbm &&
           (p_.hasCmap || p_.header.planes == kMostPlanes);
  }

  // The sink's row from one stored row.
  const uint8_t *make(const uint8_t *const *planes) {
    if (!colours_.empty() && applyRowChanges(lines_, row_, colours_))
      coloursChanged();
    ++row_;
    if (p_.kind == IffKind::Pbm) return chunky(planes[0]);
    int32_t rowBytes = int32_t(planeRowBytes(p_.header.width));
    int32_t length = int32_t(values_.size());
    if (!isTrueColour(p_))
      planesToValues(kernels_, planes, p_.header.planes, rowBytes,
                     values_.data(), length);
    bool alpha = header_.kind == PixelKind::Rgba8;
    if (header_.kind == PixelKind::Indexed || header_.kind == PixelKind::Gray)
      return values_.data();
    int32_t step = alpha ? 4 : 3;
    if (isTrueColour(p_)) {
      trueColour(planes, rowBytes, length, step);
    } else if (isHam(p_)) {
      decodeHamRow(hamSteps_, values_.data(), p_.header.width, out_.data(),
                   step);
    } else {
      for (int32_t x = 0; x < p_.header.width; ++x) {
        const Rgb &c = colours_[values_[size_t(x)]];
        uint8_t *o = out_.data() + size_t(step) * size_t(x);
        o[0] = c.red, o[1] = c.green, o[2] = c.blue;
      }
    }
    if (!alpha) return out_.data();
    if (keyedByColour(p_)) {
      for (int32_t x = 0; x < p_.header.width; ++x)
        out_[4 * size_t(x) + 3] =
            values_[size_t(x)] == p_.header.transparentColour ? 0 : 255;
      return out_.data();
    }
    // The mask plane follows the colour planes: a clear bit is transparent.
    planesToValues(kernels_, planes + p_.header.planes, 1, rowBytes,
                   values_.data(), length);
    for (int32_t x = 0; x < p_.header.width; ++x)
      out_[4 * size_t(x) + 3] = values_[size_t(x)] ? 255 : 0;
    return out_.data();
  }

 private:
  // Halfbrite's darker colours follow the ones they halve; HAM's steps
  // follow its palette.
  void coloursChanged() {
    if (extendsHalfbrite(p_.header.camg.value_or(0) & kCamgExtraHalfbrite,
                         isHam(p_), p_.header.planes, int32_t(p_.cmap.size())))
      addHalfbrite(colours_.data());
    if (!isHam(p_)) return;
    std::vector<uint32_t> words;
    for (const Rgb &c : colours_)
      words.push_back(hamColour(c.red, c.green, c.blue));
    buildHamSteps(p_.header.planes, words.data(), int32_t(words.size()),
                  &hamSteps_);
  }

  // Each component from its planes, widened to 8 bits as the filter's deep
  // rows are, into every `step` bytes of out_.
  void trueColour(const uint8_t *const *planes, int32_t rowBytes,
                  int32_t length, int32_t step) {
    int32_t bits = p_.header.planes / kComponents;
    for (int32_t c = 0; c < kComponents; ++c) {
      planesToValues(kernels_, planes + c * bits, bits, rowBytes,
                     values_.data(), length);
      for (int32_t x = 0; x < p_.header.width; ++x)
        out_[size_t(step) * size_t(x) + size_t(c)] =
            uint8_t(scaleSample(values_[size_t(x)], bits, kMostComponentBits));
    }
  }

  // PBM bytes are the values; without a CMAP, gray levels of its planes.
  const uint8_t *chunky(const uint8_t *stored) {
    if (passesStored()) return stored;
    uint8_t top = uint8_t((1 << p_.header.planes) - 1);
    for (int32_t x = 0; x < p_.header.width; ++x)
      values_[size_t(x)] = stored[x] & top;
    return values_.data();
  }

  const KindPicture &p_;
  const PictureHeader &header_;
  Kernels kernels_;
  std::vector<uint8_t> values_;
  std::vector<Rgb> colours_;
  HamSteps hamSteps_;
  std::vector<uint8_t> out_;
  LinePalettes lines_;
  int32_t row_ = 0;
};

// Points rows[] at the next stored row's plane rows (a PBM's chunky row
// in rows[0]); false when the data ends first.
using RowFetch = std::function<bool(const uint8_t **rows)>;

// An ACBM's planes lie whole one after another: a band of rows of every
// plane is read at once, so that a row costs no read of its own.
class AcbmBands {
 public:
  AcbmBands(const BoundedFile &file, const KindPicture &p, size_t planes)
      : file_(file),
        p_(p),
        planes_(planes),
        planeRow_(planeRowBytes(p.header.width)),
        bandRows_(std::clamp<size_t>(kBandBytes / (planes * planeRow_), 1,
                                     size_t(p.header.height))),
        band_(planes * planeRow_ * bandRows_) {}

  // checkSizes: every plane is there.
  void rowsOf(size_t y, const uint8_t **rows) {
    size_t height = size_t(p_.header.height);
    if (y % bandRows_ == 0) {
      size_t count = std::min(bandRows_, height - y);
      for (size_t i = 0; i < planes_; ++i)
        file_.read(p_.bodyAt + (i * height + y) * planeRow_,
                   band_.data() + i * bandRows_ * planeRow_, count * planeRow_);
    }
    for (size_t i = 0; i < planes_; ++i)
      rows[i] = band_.data() + (i * bandRows_ + y % bandRows_) * planeRow_;
  }

 private:
  static constexpr size_t kBandBytes = 32 * 1024;  // few reads, little memory

  const BoundedFile &file_;
  const KindPicture &p_;
  size_t planes_, planeRow_, bandRows_;
  std::vector<uint8_t> band_;
};

// The VDAT chunks of a vertically coded BODY, in order, at most `planes`.
std::vector<IffChunk> verticalChunks(const BoundedFile &file,
                                     const KindPicture &p, size_t planes) {
  std::vector<IffChunk> chunks;
  auto plane = [&](const IffChunk &chunk) {
    if (chunk.is("VDAT")) chunks.push_back(chunk);
    return chunks.size() < planes;
  };
  if (planes > 0) walkChunks(file, p.bodyAt, p.bodyAt + p.bodyBytes, plane);
  return chunks;
}

// The planes of a vertically coded BODY, decoded a band of rows at a time
// from their VDAT chunks, read as the rows go down: the memory taken is a
// few bands and a little for each column, never the planes' size. Each
// plane's commands are walked, and its bands made, on a thread of its own;
// where no thread can be started (the web module has none), on the
// caller's. A plane the data does not fill is refused at its first band,
// before any row is handed over.
class VerticalRows {
 public:
  VerticalRows(const BoundedFile &file, const KindPicture &p)
      : file_(file),
        planeRow_(planeRowBytes(p.header.width)),
        height_(size_t(p.header.height)),
        planes_(storedRowBytes(p) / planeRow_),
        bandRows_(std::clamp<size_t>(kBandBytes / planeRow_, 1, height_)),
        chunks_(verticalChunks(file, p, planes_)),
        decoders_(planes_),
        bands_(planes_) {}
  ~VerticalRows() { ahead_.clear(); }  // the threads stop before all else

  // The next row's plane rows, rows taken in order from 0.
  void nextRows(const uint8_t **rows) {
    if (!started_) startAhead();
    size_t inBand = row_++ % bandRows_;
    for (size_t i = 0; i < planes_; ++i) {
      if (inBand == 0) bands_[i] = nextBand(i);
      rows[i] = bands_[i] + inBand * planeRow_;
    }
  }

 private:
  // A band of a plane's rows fills the first level of cache, where each
  // column's words go down the rows.
  static constexpr size_t kBandBytes = 32 * 1024;
  // Bands made ahead of the caller, enough that a plane's thread seldom
  // waits.
  static constexpr size_t kBandsAhead = 4;

  const uint8_t *nextBand(size_t plane) {
    if (plane < ahead_.size()) return ahead_[plane]->next();
    uint8_t *band = here_.data() + plane * bandRows_ * planeRow_;
    makeBand(plane, row_ - 1, band);
    return band;
  }

  // The band of `plane` from row `firstRow`; the plane's commands walked
  // first, on the plane's own thread. Planes are taken in order, so the
  // first that fails is the one named: those before it are whole.
  void makeBand(size_t plane, size_t firstRow, uint8_t *band) {
    if (firstRow == 0) startPlane(plane);
    nextVerticalRows(&decoders_[plane], band, bandHeight(firstRow));
  }

  void startPlane(size_t plane) {
    bool filled = false;
    if (plane < chunks_.size()) {
      uint64_t dataAt = chunks_[plane].dataAt();
      const BoundedFile &file = file_;
      ChunkRead read = [&file, dataAt](size_t at, uint8_t *out, size_t count) {
        file.read(dataAt + at, out, count);
      };
      filled = startVerticalPlane(read, chunks_[plane].size, planeRow_, height_,
                                  &decoders_[plane]);
    }
    if (!filled)
      throw HostError("damaged or truncated picture data (" +
                          std::to_string(plane) + " of " +
                          std::to_string(planes_) +
                          " planes decoded from VDAT chunks)",
                      ErrorKind::Damaged);
  }

  size_t bandHeight(size_t firstRow) const {
    return std::min(bandRows_, height_ - firstRow);
  }

  void startAhead() {
    started_ = true;
    size_t bandBytes = bandRows_ * planeRow_;
    int32_t bands = int32_t((height_ + bandRows_ - 1) / bandRows_);
    try {
      for (size_t i = 0; i < planes_; ++i)
        ahead_.push_back(std::make_unique<RowsAhead>(
            bandBytes, bands,
            [this, i](uint8_t *out, int32_t band) {
              makeBand(i, size_t(band) * bandRows_, out);
            },
            kBandsAhead * bandBytes));
    } catch (const HostError &) {  // the planes left are made here
    }
    if (ahead_.size() < planes_) here_.resize(planes_ * bandBytes);
  }

  const BoundedFile &file_;
  size_t planeRow_, height_, planes_, bandRows_;
  std::vector<IffChunk> chunks_;
  std::vector<VerticalPlane> decoders_;
  bool started_ = false;
  size_t row_ = 0;
  std::vector<const uint8_t *> bands_;
  std::vector<std::unique_ptr<RowsAhead>> ahead_;
  std::vector<uint8_t> here_;
};

}  // namespace

PageInfo kindPageInfo(const KindPicture &picture) {
  PageInfo info;
  info.width = picture.header.width;
  info.height = picture.header.height;
  info.bitsPerPixel = heldBits(picture);
  // As the filter orders them: 24 planes blue first, deep and HAM pictures
  // as indexed.
  if (picture.header.planes == ILBM_WRITE_TRUECOLOR_BITS &&
      isTrueColour(picture))
    info.colorOrder = COLOR_ORDER_BGR;
  else if (picture.hasCmap || isHam(picture) || isTrueColour(picture))
    info.colorOrder = COLOR_ORDER_INDEXED;
  else
    info.colorOrder = COLOR_ORDER_GRAY;
  info.pageNumber = 1;
  info.pageCount = 1;
  info.compression = codingName(picture.header.compression);
  info.kind = kindName(picture.kind);
  info.kindDetails = kindDetails(picture);
  info.notes = kindNotes(picture);
  if (isTrueColourForm(picture.kind)) describeTrueColourForm(picture, info);
  return info;
}

PageExtras kindExtrasOf(const KindPicture &picture) {
  PageExtras extras;
  const PageHeader &h = picture.header;
  if (h.xAspect != 0 && h.yAspect != 0 && h.xAspect != h.yAspect)
    extras.xAspect = h.xAspect, extras.yAspect = h.yAspect;
  return extras;
}

void checkKindLoadable(const KindPicture &picture) {
  if (isTrueColourForm(picture.kind)) return checkTrueColourForm(picture);
  checkHeader(picture);
  checkSizes(picture);
}

void loadKind(const IffFile &iff, const KindPicture &p, RowSink &sink,
              bool opaque) {
  if (isTrueColourForm(p.kind)) return loadTrueColourForm(iff, p, sink, opaque);
  checkKindLoadable(p);
  const BoundedFile &file = iff.file();
  PictureHeader header =
      headerOf(p, (hasMaskPlane(p) || keyedByColour(p)) && !opaque, opaque);
  RowMaker maker(p, header, linePalettesOf(file, p));
  ChunkStream stream(file, p.bodyAt, p.bodyBytes);
  std::unique_ptr<VerticalRows> vertical;
  size_t rowBytes = storedRowBytes(p);
  size_t planeRow = planeRowBytes(p.header.width);
  size_t planes = p.kind == IffKind::Pbm ? 1 : rowBytes / planeRow;
  std::vector<uint8_t> stored(rowBytes);
  uint8_t *into = stored.data();  // where a row of the BODY is read to
  std::vector<const uint8_t *> rows(planes);
  auto inStored = [&](const uint8_t **to) {
    for (size_t i = 0; i < planes; ++i) to[i] = into + i * planeRow;
  };
  RunCarry carry;
  std::unique_ptr<AcbmBands> bands;
  int32_t y = 0;
  RowFetch fetch;
  if (p.header.compression == kCompressionVertical) {
    vertical = std::make_unique<VerticalRows>(file, p);
    fetch = [&](const uint8_t **to) {
      vertical->nextRows(to);
      return true;
    };
  } else if (p.kind == IffKind::Acbm) {
    bands = std::make_unique<AcbmBands>(file, p, planes);
    fetch = [&](const uint8_t **to) {
      bands->rowsOf(size_t(y), to);
      return true;
    };
  } else if (p.header.compression == kCompressionNone) {
    fetch = [&](const uint8_t **to) {
      inStored(to);
      return stream.take(into, rowBytes);
    };
  } else {
    fetch = [&](const uint8_t **to) {
      inStored(to);
      return takeRunRow(stream, &carry, into, rowBytes);
    };
  }
  size_t sinkRow = rowBytesOf(header);
  // A PBM row that passes as it is stored is read straight into the row
  // handed over, with no copy of its own (not at an odd width: the stored
  // row's pad byte has no room there).
  bool straight = maker.passesStored() && sinkRow == rowBytes;
  RowsAhead::MakeRow make = [&](uint8_t *out, int32_t row) {
    y = row;
    into = straight ? out : stored.data();
    if (!fetch(rows.data()))
      throw HostError("damaged or truncated picture data (" +
                          std::to_string(y) + " of " +
                          std::to_string(p.header.height) + " rows decoded)",
                      ErrorKind::Damaged);
    const uint8_t *made = maker.make(rows.data());
    if (made != out) std::memcpy(out, made, sinkRow);
  };
  // The rows are read and made on a thread of their own while the sink
  // takes the ones before, so that its coding overlaps the reading; where
  // no thread can be started (the web module has none), on this one.
  std::optional<RowsAhead> ahead;
  try {
    ahead.emplace(sinkRow, p.header.height, make);
  } catch (const HostError &) {
  }
  std::vector<uint8_t> row(ahead ? 0 : sinkRow);
  for (int32_t taken = 0; taken < p.header.height; ++taken) {
    const uint8_t *made = row.data();
    if (ahead)
      made = ahead->next();  // the sink reads it where it was made
    else
      make(row.data(), taken);
    if (taken == 0) sink.begin(header);
    sink.writeRow(made);
  }
}
