// A page of a "CAT " file moved to another place by its bytes: its FORM is
// copied whole, never decoded and written anew, so it keeps every chunk
// (CAMG, CRNG, its aspect, its transparent colour) exactly.
#ifndef WASM_PAGE_MOVE_H
#define WASM_PAGE_MOVE_H

#include <cstdint>
#include <string>
#include <vector>

// Where a page's FORM lies in its "CAT " file.
struct FormSpan {
  uint64_t at = 0;     // its "FORM"
  uint64_t bytes = 0;  // header, data and the pad byte of an odd size
  bool padded = true;  // false when the file lacks that pad byte
};

// The file `bytes`, a "CAT " of `catEnd` bytes (its header's 8 + recorded
// size) whose pages lie at `pages` in order, with page `from` (1-based)
// moved to place `to`: every other chunk of the CAT stays where it was
// between the pages, the bytes after the CAT stay after it, and its recorded
// size is set anew (a FORM that lacked its pad byte at the end gets one
// when another page follows it).
std::vector<uint8_t> movedPageBytes(const std::vector<uint8_t> &bytes,
                                    uint64_t catEnd,
                                    const std::vector<FormSpan> &pages,
                                    int32_t from, int32_t to);

// Moves page `from` of the "CAT " file at `path` to place `to`, rewriting
// the file. Throws HostError when the file is no "CAT ", a page number is
// not one of its pages, or a page's FORM reaches past the end.
void movePage(const std::string &path, int32_t from, int32_t to);

// Makes the file at `path`, one "FORM" ILBM picture, a "CAT " file of that
// one page, its FORM copied whole (a pad byte added after an odd one), so
// that pages can be added beside it. Throws HostError when the file is not
// one whole "FORM" ILBM.
void wrapInCat(const std::string &path);

#endif
