// An independent walk over the pages of a "CAT " file held in memory, used by
// the tests as the expected answer for the filter's own page editing.
//
// From position 12 every 12-byte group header (id, size, type) is read; the
// next chunk starts at 8 + size rounded up to even. Each "FORM" of type
// "ILBM" is a page. The walk ends where fewer than 12 bytes are left; a size
// of 2^31 or more (the walk would go backwards) refuses the file.
#ifndef ILBM_TESTS_SUPPORT_CAT_PAGES_H
#define ILBM_TESTS_SUPPORT_CAT_PAGES_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct CatPage {
  size_t start;       // the "F" of its "FORM"
  size_t end;         // one past its last byte, pad included; may lie past EOF
  size_t contentEnd;  // the same without the pad byte of an odd size
};

struct CatPages {
  bool isCat = false;   // the file starts with "CAT "
  bool walked = false;  // the walk reached the end without refusing
  std::vector<CatPage> pages;
};

CatPages walkCatPages(const std::vector<uint8_t> &file);

// The bytes of a page without its pad byte, cut at the end of the file.
std::vector<uint8_t> pageBytes(const std::vector<uint8_t> &file,
                               const CatPage &page);

// The file as a page edit leaves it: the bytes from `cutStart` to `cutEnd`
// (clipped to the file) removed, `insert` put in at `cutStart`, a zero byte
// added when the length is odd, and the CAT size set to the length - 8.
std::vector<uint8_t> editedCat(const std::vector<uint8_t> &file,
                               size_t cutStart, size_t cutEnd,
                               const std::vector<uint8_t> &insert);

// True when the file starts with "CAT ", has even length and a size field
// that equals the length - 8.
bool catSizeMatches(const std::vector<uint8_t> &file);

#endif
