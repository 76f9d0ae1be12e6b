#include "hostside/pages/kind_fallback.h"

#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/kinds/line_palettes.h"
#include "ilbmfilter/ilbmfilter.h"

namespace {

// False when the reader refuses the picture's planes or coding; a damaged
// picture is still the reader's, to say what is wrong with it.
bool readerDecodes(const KindPicture &picture) {
  try {
    checkKindLoadable(picture);
  } catch (const HostError &refusal) {
    return refusal.kind() != ErrorKind::Unsupported;
  }
  return true;
}

}  // namespace

std::optional<KindPicture> hostReaderPicture(const IffFile &file) {
  std::optional<KindPicture> picture = scanKind(file);
  if (!picture) return std::nullopt;
  PageInfo info;
  int32_t status;
  try {
    status = askFilter(file, 1, &info);
  } catch (const HostError &) {
    return std::nullopt;  // the filter's path says why it cannot be opened
  }
  bool partial = picture->kind == IffKind::MaskPlane ||
                 picture->kind == IffKind::VerticalRle ||
                 picture->kind == IffKind::LinePalettes;
  if (partial != (status == STATUS_OK)) return std::nullopt;
  bool filterShows = picture->kind == IffKind::MaskPlane ||
                     picture->kind == IffKind::LinePalettes;
  if (filterShows && !readerDecodes(*picture))
    return std::nullopt;  // the colours as the filter reads them, at least
  return picture;
}

DescribedPage describedKind(const KindPicture &picture) {
  return {kindPageInfo(picture), picture.header};
}

int32_t pageCountOf(const IffFile &file) {
  if (hostReaderPicture(file)) return 1;
  return describePage(file, 1).pageCount;
}

bool hasPerLinePalettes(const PageHeader &header) {
  return !header.lineChunks.empty();
}

std::vector<std::string> filterPageNotes(const IffFile &file, int32_t page) {
  std::optional<PageHeader> header = readPageHeader(file, page);
  if (header && hasPerLinePalettes(*header)) return {perLinePaletteNote()};
  return {};
}
