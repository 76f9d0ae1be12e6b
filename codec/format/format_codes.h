// What a save's format code asks for: the body's coding and the file the
// picture goes into (the codes are the public header's FMT_ values).
#ifndef FORMAT_FORMAT_CODES_H
#define FORMAT_FORMAT_CODES_H

#include <cstdint>

#include "ilbmfilter/ilbmfilter.h"

constexpr bool isSaveFormat(int32_t code) {
  return code == FMT_ILBM_PACKED || code == FMT_ILBM_PACKED_CAT ||
         code == FMT_ILBM_RAW || code == FMT_ILBM_RAW_CAT;
}

// A page of a "CAT " file rather than a file of its own.
constexpr bool isCatFormat(int32_t code) {
  return code == FMT_ILBM_PACKED_CAT || code == FMT_ILBM_RAW_CAT;
}

// A ByteRun1 body rather than a raw one.
constexpr bool isPackedFormat(int32_t code) {
  return code == FMT_ILBM_PACKED || code == FMT_ILBM_PACKED_CAT;
}

// A depth fltSave writes.
constexpr bool isWritableDepth(int32_t bits) {
  return (bits >= ILBM_WRITE_MIN_BITS && bits <= ILBM_WRITE_MAX_INDEXED_BITS) ||
         bits == ILBM_WRITE_TRUECOLOR_BITS;
}

// A width or height fltSave writes.
constexpr bool isWritableSide(int32_t size) {
  return size >= 0 && size <= ILBM_WRITE_MAX_SIDE;
}

#endif
