// ilbmtool repair: cuts the bytes that follow a complete picture (an edit
// interrupted in another program, padding added by a transfer), atomically
// as every edit: a copy of the picture alone replaces the file.
#include <cstdio>

#include "hostside/iff_extent.h"
#include "hostside/tool_error.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/files/file_copy.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/safe_output.h"

namespace {

// Repairs `name` (or only says what it would do); returns the line to print.
std::string repairFile(const std::string &name, bool dryRun) {
  IffExtent extent = measureIff(name);
  if (!extent.problem.empty())
    throw ToolError("cannot repair: " + extent.problem);
  if (!extent.hasBytesAfter())
    return name + ": nothing after the picture; left as it is";
  std::string removed = byteCount(extent.bytesAfter()) + " after the picture";
  if (dryRun) return name + ": would remove " + removed;
  std::string file = replaceableTarget(name);
  TempFile copy(file, TempFile::Contents::EditedCopy);
  copy.copiedFrom(copyFileStart(file, copy.path(), extent.pictureBytes));
  copy.commitTo(file);
  return name + ": removed " + removed;
}

}  // namespace

int runRepair(const RepairOptions &options) {
  for (const std::string &name : options.files)
    if (name == "-") throw UsageError("repair edits files, not '-'");
  bool allFine = true;
  for (const std::string &name : options.files)
    allFine = runOne(name,
                     [&](size_t) {
                       std::string line = repairFile(name, options.dryRun);
                       std::printf("%s\n", line.c_str());
                       return line;
                     }) &&
              allFine;
  return allFine ? kExitOk : kExitFailed;
}
