// Which picture format a decode writes, and the writer for it.
#ifndef ILBMTOOL_FORMATS_OUTPUT_FORMAT_H
#define ILBMTOOL_FORMATS_OUTPUT_FORMAT_H

#include <cstdio>
#include <memory>
#include <string>

#include "hostside/picture.h"
#include "ilbmtool/formats/png_writer.h"

enum class OutputFormat { Png, Ppm, Pgm, Pam, Pnm };

// `forced` (from --format) when given; else PNM for standard output ("-")
// and the kind the target's extension names (.png, .ppm, .pgm, .pam,
// .pnm, in any case). Throws UsageError for an unknown `forced` name and
// for a target whose extension names no kind.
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
