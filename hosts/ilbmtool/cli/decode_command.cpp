// ilbmtool decode: ILBM pages to PNG or PNM, one file or a batch.
#include <algorithm>
#include <functional>
#include <thread>

#include "hostside/driver/load_page.h"
#include "hostside/driver/page_info.h"
#include "hostside/error/host_error.h"
#include "hostside/kinds/kind_load.h"
#include "hostside/pages/kind_fallback.h"
#include "hostside/pages/page_listing.h"
#include "ilbmtool/cli/batch.h"
#include "ilbmtool/cli/commands.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/output_checks.h"
#include "ilbmtool/files/safe_output.h"
#include "ilbmtool/files/stderr_lines.h"
#include "ilbmtool/formats/output_format.h"
#include "ilbmtool/formats/output_sink.h"
#include "ilbmtool/input/ilbm_input.h"

namespace {

// Runs `load` into `sink`; a failure of the writer is said of `shown`, the
// output.
void decodeInto(const std::function<void(RowSink &)> &load, OutputSink &sink,
                const std::string &shown) {
  try {
    load(sink);
  } catch (const HostError &e) {
    if (sink.failed() && e.file().empty())
      throw HostError::about(shown, e.what());
    throw;
  }
}

// Decodes one page into `file` (replaceableTarget() of the output): to
// standard output as it comes, or into a temporary file renamed over `file`
// once complete. `kind`: a picture the hosts' own reader decodes.
void decodePageTo(const IffFile &input, const PageInfo &page,
                  const std::optional<KindPicture> &kind,
                  const std::string &file, OutputFormat format,
                  const DecodeOptions &options, const PngOptions &png) {
  auto load = [&](RowSink &sink) {
    if (kind)
      loadKind(input, *kind, sink, options.opaque);
    else
      loadPage(input, page, sink,
               pageExtrasOf(input, page.pageNumber, options.opaque));
    sink.finish();
  };
  if (file == "-") {
    bufferStdout();
    OutputSink sink(makeSink(format, stdout, png));
    decodeInto(load, sink, kStandardOutput);
    return;
  }
  TempFile temp(file);
  {
    OutputSink sink(makeSink(format, temp.openStream(), png));
    decodeInto(load, sink, file);
  }
  temp.commitTo(file);
}

// Page 1 of a multi-page file, decoded because no page was asked for, is
// said so: on standard error for one file, after the output in a batch's
// progress lines (which a note would break into). "" otherwise.
std::string firstPageNote(const std::string &input,
                          const DecodeOptions &options, int32_t pageCount) {
  if (options.page != 0 || pageCount <= 1) return "";
  std::string note = "page 1 of " + std::to_string(pageCount);
  if (!options.outputDir.empty()) return " (" + note + ")";
  report(input, note + " (--all-pages for all)");
  return "";
}

// Decodes page --page (1 without it) of `input` to `output`; returns what
// was written, with firstPageNote().
std::string decodeOnePage(const std::string &input, const std::string &output,
                          OutputFormat format, const DecodeOptions &options,
                          const PngOptions &png) {
  checkNotInput(input, output);
  IlbmInput in(input);
  const IffFile &file = in.file();
  std::optional<KindPicture> kind = hostReaderPicture(file);
  PageInfo first = kind ? kindPageInfo(*kind) : describePage(file, 1);
  int32_t number = options.page == 0 ? 1 : options.page;
  checkPageExists(number, first.pageCount);
  std::string target = output == "-" ? "-" : replaceableTarget(output);
  PageInfo page = number == 1 ? first : describePage(file, number);
  for (const std::string &note :
       kind ? first.notes : filterPageNotes(file, number))
    report(input, note);
  decodePageTo(file, page, kind, target, format, options, png);
  return output + firstPageNote(input, options, first.pageCount);
}

// A page that could not be decoded, said of the input ("page 2: reason"),
// or of the output at fault.
HostError pageFailure(const std::string &input, int32_t page,
                      const HostError &reason) {
  return HostError::about(reason.file().empty() ? input : reason.file(),
                          "page " + std::to_string(page) + ": " + reason.what(),
                          reason.kind());
}

// Decodes every page of `input` to the numbered outputs of `output`, each
// whole or not at all: a page that is damaged or fails is said on a line
// of its own (as plain decode says it, for a file of one page) and the
// others are still decoded. The last failure is thrown,
// for the caller to say and count, once the other pages are done. Every
// output is checked before the first is written.
std::string decodeAllPages(const std::string &input, const std::string &output,
                           OutputFormat format, const DecodeOptions &options,
                           const PngOptions &png) {
  IlbmInput in(input);
  const IffFile &file = in.file();
  std::optional<KindPicture> kind = hostReaderPicture(file);
  std::vector<DescribedPage> pages = describeAllPages(file);
  int32_t count = static_cast<int32_t>(pages.size());
  std::vector<std::string> targets, files;
  for (int32_t p = 1; p <= count; ++p) {
    targets.push_back(numberedPath(output, p, count));
    checkNotInput(input, targets.back());
    files.push_back(replaceableTarget(targets.back()));
  }
  std::string written;
  std::optional<HostError> failed;
  for (size_t i = 0; i < pages.size(); ++i) {
    const PageInfo &page = pages[i].info;
    try {
      if (!pages[i].damage.empty()) throw HostError(pages[i].damage);
      for (const std::string &note : page.notes) report(input, note);
      decodePageTo(file, page, kind, files[i], format, options, png);
      written += (written.empty() ? "" : ", ") + targets[i];
    } catch (const HostError &e) {
      if (interrupted()) throw;
      if (failed) report(failed->file(), failed->what());
      failed = count > 1 ? pageFailure(input, page.pageNumber, e) : e;
    }
  }
  if (failed) throw *failed;
  return written;
}

// Decodes the pages asked for from `input` to `output` (numbered outputs
// with --all-pages); returns what was written.
std::string decodeFile(const std::string &input, const std::string &output,
                       OutputFormat format, const DecodeOptions &options,
                       const PngOptions &png) {
  return options.allPages ? decodeAllPages(input, output, format, options, png)
                          : decodeOnePage(input, output, format, options, png);
}

PngCompression compressionNamed(const std::string &name) {
  if (name == "fast") return PngCompression::Fast;
  if (name == "small") return PngCompression::Small;
  return PngCompression::Default;
}

// One picture compresses its bands on every core; a batch already runs a
// job per core, so each of its pictures keeps to its own thread.
PngOptions pngOptionsFor(const DecodeOptions &options, bool batch) {
  PngOptions png;
  png.compression = compressionNamed(options.pngCompression);
  png.threads =
      batch
          ? 1
          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return png;
}

}  // namespace

int runDecode(const DecodeOptions &options) {
  if (options.allPages && options.page != 0)
    throw UsageError("--page and --all-pages exclude each other");
  if (options.outputDir.empty()) {
    if (options.files.size() != 2)
      throw UsageError("decode takes IN and OUT, or -o DIR and the inputs");
    const std::string &in = options.files[0];
    const std::string &out = options.files[1];
    if (options.allPages && out == "-")
      throw UsageError("--all-pages writes numbered files: give OUT a name");
    OutputFormat format = chooseOutputFormat(out, options.format);
    PngOptions png = pngOptionsFor(options, false);
    bool ok = runOne(
        in, [&](size_t) { return decodeFile(in, out, format, options, png); });
    return ok ? kExitOk : kExitFailed;
  }
  for (const std::string &in : options.files)
    if (in == "-") throw UsageError("a batch reads files, not '-'");
  OutputFormat format = options.format.empty()
                            ? OutputFormat::Png
                            : chooseOutputFormat("", options.format);
  BatchOutputs outputs(options.files, options.outputDir, extensionOf(format));
  BatchSettings settings{jobsOrCores(options.jobs), options.quiet, "decoded"};
  PngOptions png = pngOptionsFor(options, true);
  int failures = runBatch(options.files, settings, [&](size_t i) {
    return decodeFile(options.files[i], outputs.outputFor(i), format, options,
                      png);
  });
  return failures == 0 ? kExitOk : kExitFailed;
}
