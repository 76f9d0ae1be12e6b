// Where the IFF structure of a "FORM" or "CAT " file ends, read by the tool
// itself, independently of the filter: read-only and bounds-checked, with no
// length from the file trusted.
#ifndef HOSTSIDE_IFF_EXTENT_H
#define HOSTSIDE_IFF_EXTENT_H

#include <cstdint>
#include <optional>
#include <string>

struct IffExtent {
  // Empty when the file starts with a whole "FORM" or "CAT " chunk whose
  // chunks fill its recorded size exactly; otherwise what is wrong.
  std::string problem;
  uint64_t pictureBytes = 0;  // that chunk: 8 + its recorded size
  uint64_t fileBytes = 0;
  // The file carries the mark of an in-place edit (unfinished_edit.h): its
  // problem is then that; `wholeUnderMark` tells whether its chunks fill it
  // exactly as its recorded size says.
  bool markedUnfinished = false;
  bool wholeUnderMark = false;

  bool hasBytesAfter() const {
    return problem.empty() && fileBytes > pictureBytes;
  }
  uint64_t bytesAfter() const { return fileBytes - pictureBytes; }
};

// Throws HostError when the file cannot be opened or read.
IffExtent measureIff(const std::string &path);

// A whole "FORM" or "CAT " file followed by bytes (padding a transfer
// added), which every host cuts before the filter reads the file: its
// extent. Nothing for any other file, whose faults the filter reports.
std::optional<IffExtent> paddedExtent(const std::string &path);

// The type of a "FORM" file ("ILBM", "PBM ", ...), or of the first "FORM"
// inside a "CAT " file; "" when there is none or the file cannot be read.
std::string pictureType(const std::string &path);

// "1 byte", "12 bytes".
std::string byteCount(uint64_t count);

#endif
