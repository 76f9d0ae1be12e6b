// ilbmtool delete: removes one page of a multi-page (CAT) file in place.
#include "batch.h"
#include "commands.h"
#include "exit_codes.h"
#include "ilbmfilter/ilbmfilter.h"
#include "page_info.h"
#include "status_text.h"
#include "tool_error.h"

namespace {

void deletePage(const std::string &path, int32_t page) {
  PageInfo info = describePage(path, 1);
  if (info.formatCode != FMT_ILBM_PACKED_CAT)
    throw ToolError(
        "holds a single picture; only pages of multi-page (CAT) "
        "files can be deleted");
  checkPageExists(page, info.pageCount);
  if (info.pageCount == 1)
    throw ToolError("cannot delete the only page of a file");
  DeletePageRequest request{};
  request.fileName = path.c_str();
  request.pageNumber = page;
  int32_t status = fltDeletePage(&request);
  if (status != STATUS_OK) throw ToolError(writeStatusText(status, true));
}

}  // namespace

int runDelete(const DeleteOptions &options) {
  bool ok = runOne(options.file, [&](size_t) {
    deletePage(options.file, options.page);
    return options.file;
  });
  return ok ? kExitOk : kExitFailed;
}
