// RGBN and RGB8 pixels are read record by record from the BODY's stream, a
// run going on from one row into the next; a DEEP's rows are read whole
// (raw, or ByteRun1 over the DBOD's bytes, records crossing rows too) and
// their colour elements picked out.
#include "hostside/kinds/true_colour_forms.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "decode/byterun1_unpack.h"
#include "format/byte_order.h"
#include "hostside/driver/filter_rows.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/chunk_stream.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/kinds/run_rows.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// The only coding of RGBN and RGB8 BODYs: runs of one pixel.
constexpr uint8_t kCompressionPixelRuns = 4;
// The bits of an RGBN and an RGB8 pixel: 4 and 8 a component.
constexpr int32_t kRgbnBits = 12;
constexpr int32_t kRgb8Bits = 24;
constexpr int32_t kRgbnComponentBits = kRgbnBits / 3;
constexpr int32_t kHeldComponentBits = 8;  // the rows the sinks take
constexpr int32_t kAlphaBits = 8;
// The element bits a DEEP pixel may have: one byte each.
constexpr uint16_t kDeepElementBits = 8;

[[noreturn]] void refuse(const std::string &message,
                         ErrorKind kind = ErrorKind::Damaged) {
  throw HostError(message, kind);
}

bool isDeep(const KindPicture &p) { return p.kind == IffKind::Deep; }

// Where each colour lies in a DEEP pixel's bytes, -1 where it has none.
struct DeepLayout {
  int32_t red = -1, green = -1, blue = -1, alpha = -1;
  size_t pixelBytes = 0;
};

// The layout of elements of 8 bits; a second element of one colour is
// stepped over like any other the reader does not show.
DeepLayout layoutOf(const DeepHeader &deep) {
  DeepLayout layout;
  for (const DeepElement &e : deep.elements) {
    int32_t at = int32_t(layout.pixelBytes++);
    int32_t *slot = e.type == kDeepRed     ? &layout.red
                    : e.type == kDeepGreen ? &layout.green
                    : e.type == kDeepBlue  ? &layout.blue
                    : e.type == kDeepAlpha ? &layout.alpha
                                           : nullptr;
    if (slot && *slot < 0) *slot = at;
  }
  return layout;
}

// The bits each row pixel takes as the filter would hold it: 24, or 32
// with alpha.
int32_t heldBits(const KindPicture &p) {
  return isDeep(p) && layoutOf(p.deep).alpha >= 0 ? kRgb8Bits + kAlphaBits
                                                  : kRgb8Bits;
}

void checkChunks(const KindPicture &p) {
  std::string name = kindName(p.kind);
  std::string head = isDeep(p) ? "DGBL" : "BMHD";
  std::string data = isDeep(p) ? "DBOD" : "BODY";
  bool whole = p.header.hasBmhd && p.hasBody && (!isDeep(p) || p.deep.hasDpel);
  if (p.cut && !whole)
    refuse("damaged or truncated " + name + " file: its " +
           printableBytes(p.cut->id) + " chunk records " +
           byteCount(p.cut->size) + ", only " + std::to_string(p.cut->there) +
           " of them are there");
  std::string picture = "the " + name + " picture";
  if (!p.header.hasBmhd) refuse(picture + " has no " + head + " chunk");
  if (isDeep(p) && !p.deep.hasDpel) refuse(picture + " has no DPEL chunk");
  if (!p.hasBody) refuse(picture + " has no " + data + " chunk");
}

void checkCoding(const KindPicture &p) {
  uint16_t compression = isDeep(p) ? p.deep.compression : p.header.compression;
  bool known = isDeep(p)
                   ? compression == kDeepNone || compression == kDeepByteRun1
                   : compression == kCompressionPixelRuns;
  if (!known)
    refuse("compression type " + std::to_string(compression) +
               " is not supported for " + kindName(p.kind) + " pictures",
           ErrorKind::Unsupported);
  if (!isDeep(p)) return;
  const DeepHeader &deep = p.deep;
  if (deep.elementCount > kMostDeepElements ||
      deep.elements.size() != deep.elementCount)
    refuse("the DEEP picture's DPEL chunk lists " +
           std::to_string(deep.elementCount) + " elements, more than " +
           (deep.elementCount > kMostDeepElements
                ? std::to_string(kMostDeepElements) + ", the most read"
                : "it holds"));
  for (const DeepElement &e : deep.elements)
    if (e.bits != kDeepElementBits)
      refuse("cannot convert a DEEP picture of " + std::to_string(e.bits) +
                 "-bit elements: only elements of 8 bits are understood",
             ErrorKind::Unsupported);
  DeepLayout layout = layoutOf(deep);
  if (layout.red < 0 || layout.green < 0 || layout.blue < 0)
    refuse(
        "cannot convert a DEEP picture without red, green and blue "
        "elements",
        ErrorKind::Unsupported);
}

size_t deepRowBytes(const KindPicture &p) {
  return size_t(p.header.width) * layoutOf(p.deep).pixelBytes;
}

void checkSizes(const KindPicture &p) {
  const PageHeader &h = p.header;
  if (h.width <= 0 || h.height <= 0)
    refuse("the picture is empty (" + std::to_string(h.width) + " x " +
           std::to_string(h.height) + " pixels)");
  if (h.width > ILBM_READ_MAX_SIDE || h.height > ILBM_READ_MAX_SIDE)
    refuse("the picture is too large: " + std::to_string(h.width) + " x " +
               std::to_string(h.height) + " pixels, more than " +
               std::to_string(ILBM_READ_MAX_SIDE) + " on a side",
           ErrorKind::TooLarge);
  // Sides of at most ILBM_READ_MAX_SIDE and 32 bits: no product wraps.
  uint64_t held = (uint64_t(h.width) * uint64_t(heldBits(p)) + 31) / 32 * 4 *
                  uint64_t(h.height);
  if (held > uint64_t{ILBM_MAX_IMAGE_SIZE})
    refuse("the picture is too large: " + std::to_string(h.width) + " x " +
               std::to_string(h.height) + " pixels of " +
               std::to_string(heldBits(p)) + "-bit colour take more than " +
               std::to_string(ILBM_MAX_IMAGE_SIZE) + " bytes",
           ErrorKind::TooLarge);
  if (!isDeep(p)) return;  // a run record may code a whole row or more
  // At most 16 bytes a pixel and the sides above: no product wraps.
  uint64_t stored = uint64_t(deepRowBytes(p)) * uint64_t(h.height);
  uint64_t least =
      p.deep.compression == kDeepNone ? stored : leastByteRun1Bytes(stored);
  if (least > p.bodyBytes)
    refuse("the picture data is truncated: its " + std::to_string(h.height) +
           " rows need at least " + std::to_string(least) +
           " bytes, and its DBOD chunk holds " + std::to_string(p.bodyBytes));
}

// RGBN BODY: one big-endian word a run, then the count when it is larger:
//   bits 15-12 red, 11-8 green, 7-4 blue, 3 genlock, 2-0 count
// RGB8 BODY: one big-endian long a run:
//   bits 31-24 red, 23-16 green, 15-8 blue, 7 genlock, 6-0 count
// A count of 0 is followed by a byte count; a byte count of 0 by a
// big-endian word count. Runs go on from one row into the next.
class PixelRuns {
 public:
  PixelRuns(ChunkStream &stream, bool rgbn) : stream_(stream), rgbn_(rgbn) {}

  // The next `width` pixels as red, green, blue bytes; false when the data
  // ends first.
  bool fill(uint8_t *out, size_t width) {
    for (size_t x = 0; x < width;) {
      while (left_ == 0)
        if (!nextRun()) return false;
      size_t n = std::min<size_t>(left_, width - x);
      for (size_t i = 0; i < n; ++i, ++x) std::memcpy(out + 3 * x, colour_, 3);
      left_ -= uint32_t(n);
    }
    return true;
  }

 private:
  bool byte(uint32_t *value) {
    uint8_t b;
    if (!stream_.next(&b)) return false;
    *value = b;
    return true;
  }

  // A big-endian word of `count` (2 or 4) bytes.
  bool bytes(int count, uint32_t *value) {
    uint8_t word[4];
    if (!stream_.take(word, size_t(count))) return false;
    *value = count == 2 ? bigEndian16(word) : bigEndian32(word);
    return true;
  }

  bool nextRun() {
    uint32_t record;
    if (!bytes(rgbn_ ? 2 : 4, &record)) return false;
    if (rgbn_) {
      // Each 4-bit component widened as the hosts widen deep rows: v * 17.
      for (int c = 0; c < 3; ++c)
        colour_[c] =
            uint8_t(scaleSample(record >> (12 - 4 * c) & 0xf,
                                kRgbnComponentBits, kHeldComponentBits));
      left_ = record & 0x7;
    } else {
      colour_[0] = uint8_t(record >> 24);
      colour_[1] = uint8_t(record >> 16);
      colour_[2] = uint8_t(record >> 8);
      left_ = record & 0x7f;
    }
    if (left_ == 0 && !byte(&left_)) return false;
    if (left_ == 0 && !bytes(2, &left_)) return false;
    return true;  // a word count of 0 is a run of no pixels
  }

  ChunkStream &stream_;
  bool rgbn_;
  uint8_t colour_[3] = {};
  uint32_t left_ = 0;
};

// A DEEP's rows: each stored row read (raw or ByteRun1), its colours
// picked out into every `step` bytes.
class DeepRows {
 public:
  DeepRows(ChunkStream &stream, const KindPicture &p, bool alpha)
      : stream_(stream),
        layout_(layoutOf(p.deep)),
        runs_(p.deep.compression == kDeepByteRun1),
        width_(p.header.width),
        alpha_(alpha),
        stored_(deepRowBytes(p)) {}

  bool fill(uint8_t *out) {
    bool taken =
        runs_ ? takeRunRow(stream_, &carry_, stored_.data(), stored_.size())
              : stream_.take(stored_.data(), stored_.size());
    if (!taken) return false;
    size_t step = alpha_ ? 4 : 3, in = layout_.pixelBytes;
    const uint8_t *s = stored_.data();
    if (in == step && layout_.red == 0 && layout_.green == 1 &&
        layout_.blue == 2 && (!alpha_ || layout_.alpha == 3)) {
      std::memcpy(out, s, stored_.size());
      return true;
    }
    for (size_t x = 0; x < width_; ++x, s += in, out += step) {
      out[0] = s[layout_.red], out[1] = s[layout_.green];
      out[2] = s[layout_.blue];
      if (alpha_) out[3] = s[layout_.alpha];
    }
    return true;
  }

 private:
  ChunkStream &stream_;
  DeepLayout layout_;
  bool runs_;
  size_t width_;
  bool alpha_;
  RunCarry carry_;
  std::vector<uint8_t> stored_;
};

}  // namespace

bool isTrueColourForm(IffKind kind) {
  return kind == IffKind::Rgbn || kind == IffKind::Rgb8 ||
         kind == IffKind::Deep;
}

void checkTrueColourForm(const KindPicture &picture) {
  checkChunks(picture);
  checkCoding(picture);
  checkSizes(picture);
}

void describeTrueColourForm(const KindPicture &picture, PageInfo &info) {
  // The colours' bits; a DEEP's alpha is named beside its kind.
  info.bitsPerPixel = picture.kind == IffKind::Rgbn ? kRgbnBits : kRgb8Bits;
  info.colorOrder = COLOR_ORDER_BGR;
  if (isDeep(picture) && layoutOf(picture.deep).alpha >= 0)
    info.kindDetails += " and alpha";
  if (!isDeep(picture)) {
    info.compression =
        picture.header.compression == kCompressionPixelRuns
            ? "pixel runs"
            : "compression " + std::to_string(picture.header.compression);
    return;
  }
  switch (picture.deep.compression) {
    case kDeepNone:
      info.compression = "none";
      break;
    case kDeepByteRun1:
      info.compression = "ByteRun1";
      break;
    case kDeepTvdc:
      info.compression = "TVDC";
      break;
    default:
      info.compression =
          "compression " + std::to_string(picture.deep.compression);
  }
}

void loadTrueColourForm(const IffFile &iff, const KindPicture &p, RowSink &sink,
                        bool opaque) {
  checkTrueColourForm(p);
  bool alpha = isDeep(p) && layoutOf(p.deep).alpha >= 0 && !opaque;
  PictureHeader header;
  header.width = p.header.width;
  header.height = p.header.height;
  header.kind = alpha ? PixelKind::Rgba8 : PixelKind::Rgb8;
  PageExtras extras = kindExtrasOf(p);
  header.xAspect = extras.xAspect, header.yAspect = extras.yAspect;
  const PageHeader &h = p.header;
  ChunkStream stream(iff.file(), p.bodyAt, p.bodyBytes);
  PixelRuns runs(stream, p.kind == IffKind::Rgbn);
  DeepRows deep(stream, p, alpha);
  std::vector<uint8_t> row(rowBytesOf(header));
  for (int32_t y = 0; y < h.height; ++y) {
    bool made = isDeep(p) ? deep.fill(row.data())
                          : runs.fill(row.data(), size_t(h.width));
    if (!made)
      refuse("damaged or truncated picture data (" + std::to_string(y) +
             " of " + std::to_string(h.height) + " rows decoded)");
    if (y == 0) sink.begin(header);
    sink.writeRow(row.data());
  }
}
