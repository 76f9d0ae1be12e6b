// Which picture format a decode writes, and the writer for it.
#ifndef ILBMTOOL_FORMATS_OUTPUT_FORMAT_H
#define ILBMTOOL_FORMATS_OUTPUT_FORMAT_H

#include <cstdio>
#include <memory>
#include <string>

#include "ilbmtool/formats/picture.h"

enum class OutputFormat { Png, Ppm, Pgm, Pam, Pnm };

// `forced` (from --format) when given; else PNM for standard output ("-"),
// the PNM kind a target named .ppm, .pgm, .pam or .pnm asks for, and PNG
// for every other name. Throws UsageError for an unknown `forced` name.
OutputFormat chooseOutputFormat(const std::string &target,
                                const std::string &forced);
// The usual extension, without the dot: "png", "ppm", ...
std::string extensionOf(OutputFormat format);
std::unique_ptr<RowSink> makeSink(OutputFormat format, FILE *out);

#endif
