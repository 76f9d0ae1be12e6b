// ilbmtool encode: PNG or PNM pictures to ILBM, as single pictures or as
// pages of a multi-page (CAT) file.
#include <sys/stat.h>

#include "hostside/driver/page_info.h"
#include "hostside/driver/save_picture.h"
#include "hostside/driver/status_text.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"
#include "ilbmfilter/ilbmfilter.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/files/bmhd_patch.h"
#include "ilbmtool/files/edited_file.h"
#include "ilbmtool/files/input_checks.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/page_edit.h"
#include "ilbmtool/files/safe_output.h"
#include "ilbmtool/files/stderr_lines.h"
#include "ilbmtool/formats/alpha.h"
#include "ilbmtool/formats/encode_plan.h"
#include "ilbmtool/formats/input_picture.h"
#include "ilbmtool/formats/output_format.h"
#include "ilbmtool/formats/transparent_colour.h"
#include "ilbmtool/input/ilbm_input.h"

namespace {

// Every written file is read back (checkReadsBack), so the filter's read
// limit is the tool's write limit.
void checkWritableSize(const PictureHeader &header) {
  if (header.width > ILBM_READ_MAX_SIDE || header.height > ILBM_READ_MAX_SIDE)
    throw HostError("the picture is " + std::to_string(header.width) + " x " +
                    std::to_string(header.height) +
                    " pixels; the filter reads back at most " +
                    std::to_string(ILBM_READ_MAX_SIDE) + " x " +
                    std::to_string(ILBM_READ_MAX_SIDE));
}

// Reads the saved file back: the filter does not check every write, so a
// full disk shows up here.
void checkReadsBack(const std::string &path, const EncodePlan &plan,
                    int32_t page, int32_t pageCount) {
  PageInfo info;
  try {
    info = describeEditedPage(IffFile(path), page);
  } catch (const HostError &e) {
    throw HostError(std::string("the written file does not read back: ") +
                    e.what());
  }
  const PictureHeader &header = plan.rows->header();
  if (info.pageCount != pageCount || info.bitsPerPixel != plan.depth ||
      info.width != header.width || info.height != header.height)
    throw HostError("the written file does not read back as written");
}

// A transparent colour stays one (BMHD masking 2) where the plan keeps the
// pixel values, and is flattened onto the background where it does not. An
// explicit --background also becomes that colour's own, for the readers that
// show the colour rather than what lies behind.
std::unique_ptr<RowSource> withTransparentColour(
    std::unique_ptr<RowSource> source, const EncodeOptions &options,
    const Rgb &background) {
  if (source->header().transparentIndex < 0) return source;
  bool keep = keepsPixelValues(source->header(), options.depth);
  if (keep && options.background.empty()) return source;
  return paintTransparentColour(std::move(source), background, keep);
}

// What the filter does not write of the input's header: its transparent
// colour (BMHD masking 2) and its pixel aspect.
BmhdPatch patchFor(const PictureHeader &header) {
  BmhdPatch patch;
  patch.transparentColour = header.transparentIndex;
  patch.xAspect = header.xAspect;
  patch.yAspect = header.yAspect;
  return patch;
}

// "a multi-page (CAT) file of 3 pages" when `name` is one (a "CAT " file
// the filter does not read is one too, its pages uncounted), else "".
std::string multiPageText(const std::string &name) {
  struct stat info;
  if (name == "-" || stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    return "";
  try {
    InputFile file(name);
    IffFile walked(file.path());
    if (fileMagic(walked) != "CAT ") return "";
    const std::string kind = "a multi-page (CAT) file";
    try {
      int32_t pages = describePage(walked, 1).pageCount;
      return kind + " of " + std::to_string(pages) +
             (pages == 1 ? " page" : " pages");
    } catch (const HostError &) {
      return kind;
    }
  } catch (const HostError &) {
    return "";  // not a file to read: the other checks say why
  }
}

// Replacing every page of a multi-page file by one picture is asked for by
// --force, as writing ILBM to a name of another format is.
std::string replacesPagesText(const std::string &output) {
  std::string pages = multiPageText(output);
  if (pages.empty()) return "";
  return "encode writes one picture, but '" + output + "' is " + pages +
         ": use --cat to add a page to it, or --force to replace it";
}

// A single picture: written to a temporary file, its BMHD patched, checked,
// then renamed over `output` (or copied to standard output).
std::string writeSinglePicture(const std::string &output, EncodePlan &plan,
                               bool raw, const BmhdPatch &patch) {
  std::string file = output == "-" ? "" : replaceableTarget(output);
  TempFile temp(file);
  SaveTarget target{temp.path(), raw ? FMT_ILBM_RAW : FMT_ILBM_PACKED};
  target.name = file;
  target.rowsAhead = true;
  savePicture(target, plan);
  patchBmhd(temp.path(), 1, patch);
  checkReadsBack(temp.path(), plan, 1, 1);
  if (output == "-")
    copyToStdout(temp.path());
  else
    temp.commitTo(file);
  return output;
}

// The page count of the CAT file `file`, 0 when there is none yet.
int32_t existingPageCount(const EditedFile &file) {
  if (!file.exists() || fileLength(file.path()) <= 0) return 0;
  PageInfo info;
  IffFile walked(file.path());
  try {
    info = describePage(walked, 1);
  } catch (const HostError &e) {
    throw HostError::about(
        file.name(),
        withRepairHint(walked, std::string("cannot add a page: ") + e.what()));
  }
  if (info.formatCode != FMT_ILBM_PACKED_CAT)
    throw HostError::about(file.name(),
                           "cannot add a page: it holds a single picture, not "
                           "a multi-page (CAT) file");
  return info.pageCount;
}

SaveTarget pageTarget(const std::string &path, const EncodeOptions &options,
                      int32_t pages) {
  SaveTarget target{path, options.raw ? FMT_ILBM_RAW_CAT : FMT_ILBM_PACKED_CAT};
  if (options.replacePage != 0) {
    if (options.replacePage > pages)
      throw HostError::about(path, noSuchPageText(options.replacePage, pages));
    target.pageFlags = SAVE_REPLACE_PAGE;
    target.pageNumber = options.replacePage;
  } else if (options.insertPage != 0) {
    if (options.insertPage > pages + 1)
      throw HostError::about(path,
                             pageCountText(pages) +
                                 "; a page can be inserted as page 1 to " +
                                 std::to_string(pages + 1) + ", not " +
                                 std::to_string(options.insertPage));
    target.pageFlags = SAVE_INSERT_PAGE;
    target.pageNumber = options.insertPage;
  }
  return target;
}

// A page of a multi-page file, edited as a whole (page_edit.h).
std::string writePage(const std::string &output, EncodePlan &plan,
                      const EncodeOptions &options, const BmhdPatch &patch) {
  if (output == "-") throw HostError("a multi-page file cannot be '-'");
  std::string file = replaceableTarget(output);
  EditedFile edited(file,
                    options.inPlace ? EditedFile::Open::ToWriteOrCreate
                                    : EditedFile::Open::ToCopy,
                    options.noWait);
  int32_t pages = existingPageCount(edited);
  SaveTarget target = pageTarget(file, options, pages);
  target.name = file;
  target.rowsAhead = true;
  int32_t count = options.replacePage != 0 ? pages : pages + 1;
  int32_t placed = target.pageFlags != 0 ? target.pageNumber : count;
  InPlaceEdit placing{target.pageFlags == SAVE_REPLACE_PAGE  ? PageEdit::Replace
                      : target.pageFlags == SAVE_INSERT_PAGE ? PageEdit::Insert
                                                             : PageEdit::Append,
                      target.pageNumber, !patch.any()};
  editWhole(edited, options.inPlace, placing, [&](const std::string &path) {
    target.path = path;
    savePicture(target, plan);
    patchBmhd(path, placed, patch);
    checkReadsBack(path, plan, placed, count);
  });
  return output + " (page " + std::to_string(placed) + " of " +
         std::to_string(count) + ")";
}

std::string encodeFile(const std::string &input, const std::string &output,
                       const EncodeOptions &options) {
  checkNotInput(input, output);
  std::string colour =
      options.background.empty() ? "black" : options.background;
  Rgb background = parseBackground(colour);
  std::unique_ptr<RowSource> source;
  if (input == "-" || isInheritedStream(input)) {
    source = openInputPicture(input, background);
  } else {
    InputFile file(input);
    source = openInputPicture(file.path(), background);
  }
  checkWritableSize(source->header());
  source = withTransparentColour(std::move(source), options, background);
  BmhdPatch patch = patchFor(source->header());
  if (source->header().alphaFlattened)
    report(input,
           "transparency flattened onto " + colour +
               (options.background.empty() ? " (use --background)" : ""));
  EncodePlan plan =
      planEncoding(std::move(source), options.depth, options.dither);
  if (options.cat) return writePage(output, plan, options, patch);
  if (!options.force) {
    std::string refusal = replacesPagesText(output);
    if (!refusal.empty()) throw HostError(refusal);
  }
  return writeSinglePicture(output, plan, options.raw, patch);
}

}  // namespace

int runEncode(const EncodeOptions &options) {
  if (!options.background.empty()) parseBackground(options.background);
  if (options.depth != 0 && options.depth != ILBM_WRITE_TRUECOLOR_BITS &&
      (options.depth < ILBM_WRITE_MIN_BITS ||
       options.depth > ILBM_WRITE_MAX_INDEXED_BITS))
    throw UsageError("--depth must be " + writableDepthsText());
  if (options.inPlace && !options.cat)
    throw UsageError(
        "--in-place edits a multi-page file: it goes with --cat, "
        "--append, --insert or --replace");
  if (options.outputDir.empty()) {
    if (options.files.size() != 2)
      throw UsageError("encode takes IN and OUT, or -o DIR and the inputs");
    const std::string &in = options.files[0];
    if (hasPictureExtension(options.files[1]) && !options.force)
      throw UsageError("encode writes ILBM, but '" + options.files[1] +
                       "' is named like a PNG or PNM picture: use decode "
                       "for that, or --force to write ILBM there");
    if (!options.cat && !options.force) {
      std::string refusal = replacesPagesText(options.files[1]);
      if (!refusal.empty()) throw UsageError(refusal);
    }
    bool ok = runOne(
        in, [&](size_t) { return encodeFile(in, options.files[1], options); });
    return ok ? kExitOk : kExitFailed;
  }
  if (options.cat)
    throw UsageError(
        "a batch writes one file per input: --cat, --insert "
        "and --replace need IN and OUT");
  for (const std::string &in : options.files)
    if (in == "-") throw UsageError("a batch reads files, not '-'");
  BatchOutputs outputs(options.files, options.outputDir, "iff");
  BatchSettings settings{jobsOrCores(options.jobs), options.quiet, "encoded"};
  int failures = runBatch(options.files, settings, [&](size_t i) {
    return encodeFile(options.files[i], outputs.outputFor(i), options);
  });
  return failures == 0 ? kExitOk : kExitFailed;
}
