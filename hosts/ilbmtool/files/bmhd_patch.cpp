// The page's BMHD found by the one walk of the file (hostside/iff/), its
// fields written where BitmapHeader lays them out.
#include "ilbmtool/files/bmhd_patch.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "format/bitmap_header.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"

namespace {

void writeAt(int fd, uint64_t at, const uint8_t *data, size_t size) {
  if (pwrite(fd, data, size, static_cast<off_t>(at)) !=
      static_cast<ssize_t>(size))
    throw HostError("cannot set the BMHD: " + systemReason(errno));
}

// The offset of the BMHD's data in page `page`: the first BMHD of the
// page's FORM that holds a whole record, as the page's header takes it.
uint64_t bmhdData(const IffFile &file, int32_t page) {
  const IffWalk &walk = file.walk();
  if (!walk.outer || !(walk.outer->is("FORM") || walk.outer->is("CAT ")))
    throw HostError("no BMHD to set");
  if (page < 1 || static_cast<size_t>(page) > walk.pages.size()) {
    if (walk.outer->is("FORM")) throw HostError("no BMHD to set");
    throw HostError("no page " + std::to_string(page) + " to set the BMHD of");
  }
  const PageHeader &header = walk.pages[size_t(page) - 1].header;
  if (!header.bmhdChunk) throw HostError("no BMHD to set");
  return header.bmhdChunk->at + kChunkHeaderBytes;
}

}  // namespace

void patchBmhd(const std::string &path, int32_t page, const BmhdPatch &fields) {
  if (!fields.any()) return;
  IffFile file(path, O_RDWR);
  if (!file.opened())
    throw HostError("cannot set the BMHD: " + systemReason(file.openErrno()));
  int fd = file.file().fd();
  uint64_t data = bmhdData(file, page);
  if (fields.transparentColour >= 0) {
    uint8_t masking = kMaskTransparentColour;
    writeAt(fd, data + offsetof(BitmapHeader, masking), &masking, 1);
    uint8_t colour[2] = {static_cast<uint8_t>(fields.transparentColour >> 8),
                         static_cast<uint8_t>(fields.transparentColour)};
    writeAt(fd, data + offsetof(BitmapHeader, transparentColor), colour,
            sizeof colour);
  }
  if (fields.xAspect != 0 && fields.yAspect != 0) {
    uint8_t aspect[2] = {fields.xAspect, fields.yAspect};
    static_assert(
        offsetof(BitmapHeader, yAspect) == offsetof(BitmapHeader, xAspect) + 1,
        "the aspects are written as one pair");
    writeAt(fd, data + offsetof(BitmapHeader, xAspect), aspect, sizeof aspect);
  }
}
