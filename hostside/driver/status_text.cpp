// Messages for the filter's status codes.
#include "hostside/driver/status_text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "format/bitmap_header.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "hostside/iff/page_header.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// Bytes after a complete picture are the one damage a host can mend
// (ilbmtool says how).
std::string damagedText(const IffFile &file) {
  try {
    IffExtent extent = measureIff(file);
    if (extent.markedUnfinished && !extent.problem.empty())
      return extent.problem;
    uint64_t extra = extent.hasBytesAfter() ? extent.bytesAfter() : 0;
    if (extra > 0)
      return byteCount(extra) + (extra == 1 ? " follows" : " follow") +
             " the picture";
  } catch (const std::exception &) {
  }
  return "damaged ILBM file (its chunks do not add up)";
}

// What a "FORM" of another type than ILBM holds, or "" for ILBM and types
// not known here. Every host shows it, so it names none of them.
std::string otherFormText(const IffFile &file) {
  struct Kind {
    const char *type;
    const char *what;
  };
  static const Kind kKinds[] = {
      {"PBM ", "a PBM picture: chunky pixels, not interleaved bitplanes"},
      {"ACBM",
       "an ACBM picture: whole bitplanes one after another, not interleaved"},
      {"RGBN",
       "an RGBN picture: run-length coded 12-bit RGB pixels, not bitplanes"},
      {"RGB8",
       "an RGB8 picture: run-length coded 24-bit RGB pixels, not bitplanes"},
      {"DEEP", "a DEEP picture: chunky truecolour pixels, not bitplanes"},
      {"ANIM", "an ANIM animation"},
  };
  const std::string kIlbmOnly = "; only ILBM pictures are read";
  std::string type = pictureType(file);
  for (const Kind &kind : kKinds)
    if (type == kind.type) return std::string(kind.what) + kIlbmOnly;
  // Any other type made of printable characters is some other IFF file (a
  // sound, a text), whole or not: not a damaged picture.
  bool printable = type.size() == 4 &&
                   std::all_of(type.begin(), type.end(),
                               [](char c) { return c >= ' ' && c <= '~'; });
  if (printable && type != "ILBM")
    return "an IFF \"" + printableBytes(type) + "\" file, not a picture" +
           kIlbmOnly;
  return "";
}

std::string notIlbmText(const IffFile &file) {
  std::string magic = fileMagic(file);
  if (magic == "LIST") return "LIST files are not supported";
  if (magic == "\x89PNG") return "not an ILBM picture (it is a PNG file)";
  if (magic.size() >= 2 && magic[0] == 'P' && magic[1] >= '1' &&
      magic[1] <= '7')
    return "not an ILBM picture (it is a PNM file)";
  if (magic == "FORM" || magic == "CAT ") {
    std::string other = otherFormText(file);
    return other.empty() ? damagedText(file) : other;
  }
  return "not an ILBM picture";
}

// The kind of a file refused as no ILBM file, by its first bytes.
ErrorKind notIlbmKind(const IffFile &file) {
  std::string magic = fileMagic(file);
  if (magic == "LIST") return ErrorKind::Unsupported;
  if (magic != "FORM" && magic != "CAT ") return ErrorKind::NotIff;
  std::string type = pictureType(file);
  bool other = !type.empty() && type != "ILBM";
  return other ? ErrorKind::Unsupported : ErrorKind::Damaged;
}

std::string sidesText(int32_t width, int32_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// fltInfo and fltLoad refuse sides beyond ILBM_READ_MAX_SIDE and pictures
// beyond ILBM_MAX_IMAGE_SIZE bytes; the BMHD's sides tell which.
std::string tooLargeToReadText(const IffFile &file, int32_t page) {
  std::string sides = sidesText(ILBM_READ_MAX_SIDE, ILBM_READ_MAX_SIDE);
  std::string bytes = std::to_string(ILBM_MAX_IMAGE_SIZE);
  std::optional<PageHeader> found = readPageHeader(file, page);
  if (!found || !found->hasBmhd)
    return "the picture is too large (at most " + sides + " pixels and " +
           bytes + " bytes)";
  std::string its = sidesText(found->width, found->height);
  if (found->width > ILBM_READ_MAX_SIDE || found->height > ILBM_READ_MAX_SIDE)
    return "the picture is too large: " + its +
           " pixels, the filter reads at most " + sides;
  return "the picture is too large: its " + its + " pixels take more than " +
         bytes + " bytes, the most the filter reads";
}

std::string commonText(int32_t status) {
  switch (status) {
    case STATUS_NO_MEMORY:
    case STATUS_NO_SCRATCH:
      return "out of memory";
    default:
      return "failed with filter status " + std::to_string(status);
  }
}

}  // namespace

std::string readStatusText(int32_t status, const IffFile &file, int32_t page) {
  switch (status) {
    case STATUS_TOO_LARGE:
      return tooLargeToReadText(file, page);
    case STATUS_BAD_FORMAT:
      return notIlbmText(file);
    case STATUS_UNSUPPORTED:
      if (fileMagic(file) == "LIST") return "LIST files are not supported";
      return "unsupported picture (16 bitplanes, or a colour map on a picture "
             "of more than 8 bitplanes)";
    case STATUS_READ_FAILED: {
      std::string magic = fileMagic(file);
      if (magic != "FORM" && magic != "CAT ") return notIlbmText(file);
      return "the file is truncated or cannot be read";
    }
    case STATUS_SEEK_FAILED:
      return "the file cannot be read (seek failed)";
    case STATUS_DATA_ENDED:
      return "the picture data ends early";
    case STATUS_CORRUPT_RUN:
      return "damaged picture data (a ByteRun1 run reaches past the data)";
    case STATUS_NO_PAGES: {
      std::string other = otherFormText(file);
      return other.empty() ? "the CAT file holds no ILBM picture" : other;
    }
    case STATUS_OPEN_FAILED:
      return "cannot open the file";
    default:
      return commonText(status);
  }
}

ErrorKind readStatusKind(int32_t status, const IffFile &file) {
  switch (status) {
    case STATUS_TOO_LARGE:
    case STATUS_NO_MEMORY:
    case STATUS_NO_SCRATCH:
      return ErrorKind::TooLarge;
    case STATUS_UNSUPPORTED:
      return ErrorKind::Unsupported;
    case STATUS_BAD_FORMAT:
    case STATUS_READ_FAILED:
    case STATUS_NO_PAGES:
      return notIlbmKind(file);
    // A read seeks only where the chunks send it: past the end of a
    // damaged file.
    case STATUS_SEEK_FAILED:
    case STATUS_DATA_ENDED:
    case STATUS_CORRUPT_RUN:
      return ErrorKind::Damaged;
    default:
      return ErrorKind::Failed;
  }
}

std::string unsupportedCompressionText(const IffFile &file, int32_t page) {
  return unsupportedCompressionText(readPageHeader(file, page));
}

std::string unsupportedCompressionText(const std::optional<PageHeader> &found) {
  if (!found || !found->hasBmhd || found->compression <= kCompressionByteRun1)
    return "";
  auto named = [](uint8_t code) {
    return std::to_string(code) + ", " + compressionCodeName(code);
  };
  return "compression type " + std::to_string(found->compression) +
         " is not supported (only " + named(kCompressionNone) + ", and " +
         named(kCompressionByteRun1) + ")";
}

std::string writeStatusText(int32_t status, bool multiPage, int error) {
  switch (status) {
    case STATUS_CREATE_FAILED:
      return error != 0 ? "cannot create or open it: " + systemReason(error)
                        : "cannot create or open the output file";
    case STATUS_WRITE_FAILED:
    case STATUS_SEEK_FAILED:
      return error != 0 ? "writing it failed: " + systemReason(error)
                        : "writing the output file failed (is the disk full?)";
    case STATUS_READ_FAILED:
      return "the file is truncated or cannot be read";
    case STATUS_BAD_FORMAT:
      return multiPage ? "the file is not a multi-page (CAT) ILBM file"
                       : "the filter refused to write the picture";
    case STATUS_BAD_BITS:
      return "this depth cannot be written (use " + writableDepthsText() + ")";
    case STATUS_TOO_LARGE:
      return "the picture is too large (the filter writes at most " +
             sidesText(ILBM_WRITE_MAX_SIDE, ILBM_WRITE_MAX_SIDE) + " pixels)";
    case STATUS_UNSUPPORTED:
      return "this kind of ILBM file cannot be written";
    case STATUS_BAD_PAGE:
      return "no such page";
    case STATUS_ONLY_PAGE:
      return onlyPageText();
    case 0:
      return "the file holds no ILBM page";
    default:
      return commonText(status);
  }
}

ErrorKind writeStatusKind(int32_t status) {
  switch (status) {
    case STATUS_READ_FAILED:
    case 0:  // no ILBM page in the file to edit
      return ErrorKind::Damaged;
    case STATUS_BAD_BITS:
    case STATUS_UNSUPPORTED:
      return ErrorKind::Unsupported;
    case STATUS_TOO_LARGE:
    case STATUS_NO_MEMORY:
    case STATUS_NO_SCRATCH:
      return ErrorKind::TooLarge;
    default:
      return ErrorKind::Failed;
  }
}

std::string bytesIgnoredText(uint64_t count) {
  return byteCount(count) + (count == 1 ? " after the picture was ignored"
                                        : " after the picture were ignored");
}

std::string pageCountText(int32_t pages) {
  return "has " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

std::string noSuchPageText(int32_t page, int32_t pages) {
  return "page " + std::to_string(page) + " does not exist: the file " +
         pageCountText(pages);
}

std::string onlyPageText() { return "cannot delete the only page of a file"; }

std::string writableDepthsText() {
  return std::to_string(ILBM_WRITE_MIN_BITS) + " to " +
         std::to_string(ILBM_WRITE_MAX_INDEXED_BITS) + " or " +
         std::to_string(ILBM_WRITE_TRUECOLOR_BITS);
}
