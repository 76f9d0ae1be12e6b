// A picture made from a seed at any depth the filter writes, saved through
// the SaveHost and compared with what fltLoad gives back.
#ifndef ILBM_TESTS_SUPPORT_PICTURE_HOST_H
#define ILBM_TESTS_SUPPORT_PICTURE_HOST_H

#include <cstdint>
#include <string>
#include <vector>

#include "ilbmfilter/ilbmfilter.h"

struct TestPicture {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 8;
  int32_t rowBytes = 0;         // 4-byte-aligned pixel row
  std::vector<uint8_t> pixels;  // height rows
  // The block beginRows hands over: 8 host bytes, then one PaletteEntry per
  // colour (2^bitsPerPixel of them up to 8 bits, none for 24).
  std::vector<uint8_t> paletteBlock;
};

TestPicture makeTestPicture(int32_t width, int32_t height, int32_t bitsPerPixel,
                            uint32_t seed);

// Where and how the picture is saved.
struct SaveTarget {
  int32_t formatCode = FMT_ILBM_PACKED;
  int32_t requestFlags = 0;  // SaveRequest.flags
  int32_t optionFlags = 0;   // SaveOptions.flags
  int32_t pageNumber = 1;
};

// What the host's row functions saw during one fltSave.
struct SaveCalls {
  int32_t status = 0;
  int32_t beginRows = 0;
  int32_t endRows = 0;
  int32_t getRows = 0;
};

SaveCalls saveTestPicture(const std::string &path, const TestPicture &picture,
                          const SaveTarget &target);

// Loads page `page` of the file: "" when its rows (the significant bits of
// each) and, up to 8 bits, its palette are the picture's; otherwise what
// differs.
std::string compareLoadedPage(const std::string &path, int32_t page,
                              const TestPicture &picture);

#endif
