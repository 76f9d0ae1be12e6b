// ilbmtool delete: removes one page of a multi-page (CAT) file.
#include "hostside/driver/page_info.h"
#include "hostside/driver/save_picture.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/page_edit.h"
#include "ilbmtool/input/ilbm_input.h"

namespace {

void deletePage(const std::string &name, int32_t page, bool inPlace) {
  refuseFolder(name);
  std::string path = replaceableTarget(name);
  PageInfo info;
  try {
    info = describePage(path, 1);
  } catch (const HostError &e) {
    throw HostError(withRepairHint(path, e.what()));
  }
  if (info.formatCode != FMT_ILBM_PACKED_CAT)
    throw HostError(
        "holds a single picture; only pages of multi-page (CAT) "
        "files can be deleted");
  checkPageExists(page, info.pageCount);
  if (info.pageCount == 1) throw HostError(onlyPageText());
  editWhole(path, inPlace, page, [&](const std::string &file) {
    removePage(file, page, info.pageCount);
  });
}

}  // namespace

int runDelete(const DeleteOptions &options) {
  bool ok = runOne(options.file, [&](size_t) {
    deletePage(options.file, options.page, options.inPlace);
    return options.file;
  });
  return ok ? kExitOk : kExitFailed;
}
