// Which picture format a decode writes, and the writer for it.
#ifndef ILBMTOOL_FORMATS_OUTPUT_FORMAT_H
#define ILBMTOOL_FORMATS_OUTPUT_FORMAT_H

#include <cstdio>
#include <memory>
#include <string>

#include "hostside/pixels/picture.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/formats/png_writer.h"

enum class OutputFormat { Png, Ppm, Pgm, Pam, Pnm };

// The kinds a decode writes, each by its name, which is also its
// extension without the dot. The help and the errors list them from here;
// the bash completion and the man page, which cannot, are checked against
// the help (tests/ilbmtool/completion_test.sh).
struct OutputKind {
  const char *name;
  OutputFormat format;
};
inline constexpr OutputKind kOutputKinds[] = {{"png", OutputFormat::Png},
                                              {"ppm", OutputFormat::Ppm},
                                              {"pgm", OutputFormat::Pgm},
                                              {"pam", OutputFormat::Pam},
                                              {"pnm", OutputFormat::Pnm}};

// The names as a list in prose, each after `before`: "png, ppm, pgm, pam
// or pnm"; with "." the extensions, ".png, ... or .pnm".
std::string outputKindsText(const std::string &before = "");

// `forced` (from --format) when given; else PNM for standard output ("-")
// and the kind the target's extension names (in any case). Throws UsageError
// for an unknown `forced` name and for a target whose extension names no kind.
OutputFormat chooseOutputFormat(const std::string &target,
                                const std::string &forced);
// The usual extension, without the dot: "png", "ppm", ...
std::string extensionOf(OutputFormat format);
// True when `name` ends in the extension of one of the picture formats.
bool hasPictureExtension(const std::string &name);
// `png` applies to PNG outputs only.
std::unique_ptr<RowSink> makeSink(OutputFormat format, FILE *out,
                                  const PngOptions &png);

#endif
