// ilbmtool delete: removes one page of a multi-page (CAT) file.
#include "hostside/driver/page_info.h"
#include "hostside/driver/save_picture.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/files/edited_file.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/page_edit.h"
#include "ilbmtool/input/ilbm_input.h"

namespace {

void deletePage(const DeleteOptions &options) {
  const std::string &name = options.file;
  int32_t page = options.page;
  refuseFolder(name);
  std::string path = replaceableTarget(name);
  EditedFile edited(
      path,
      options.inPlace ? EditedFile::Open::ToWrite : EditedFile::Open::ToCopy,
      options.noWait);
  PageInfo info;
  {
    IffFile file(edited.path());  // closed before the edit
    try {
      info = describePage(file, 1);
    } catch (const HostError &e) {
      throw HostError(withRepairHint(file, e.what()));
    }
  }
  if (info.formatCode != FMT_ILBM_PACKED_CAT)
    throw HostError(
        "holds a single picture; only pages of multi-page (CAT) "
        "files can be deleted");
  checkPageExists(page, info.pageCount);
  if (info.pageCount == 1) throw HostError(onlyPageText());
  editWhole(
      edited, options.inPlace, InPlaceEdit{PageEdit::Delete, page},
      [&](const std::string &file) { removePage(file, page, info.pageCount); });
}

}  // namespace

int runDelete(const DeleteOptions &options) {
  bool ok = runOne(options.file, [&](size_t) {
    deletePage(options);
    return options.file;
  });
  return ok ? kExitOk : kExitFailed;
}
