// Where the IFF structure of a "FORM" or "CAT " file ends, read by the tool
// itself, independently of the filter, from the one walk of the file
// (iff_file.h): no length from the file trusted.
#ifndef HOSTSIDE_IFF_EXTENT_H
#define HOSTSIDE_IFF_EXTENT_H

#include <cstdint>
#include <optional>
#include <string>

#include "hostside/iff/iff_reader.h"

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

// What the walk of the outer chunk's contents found that its extent needs:
// the first chunk that is none (its id not four printable characters),
// and where the walk stopped.
struct OuterTiling {
  std::optional<IffChunk> notAChunk;
  WalkEnd stop;
  // Called for every chunk the walk meets, the one it stops at too.
  void see(const IffChunk &chunk);
};

// The extent of a file of `fileBytes` (`regular` or not) whose first bytes
// are `head` (`headBytes` of them, at most kGroupHeaderBytes), its outer
// chunk's contents walked as `tiling` says.
IffExtent extentOf(uint64_t fileBytes, bool regular, const uint8_t *head,
                   uint64_t headBytes, const OuterTiling &tiling);

// "1 byte", "12 bytes".
std::string byteCount(uint64_t count);

#endif
