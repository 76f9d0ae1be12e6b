// Output format by name or extension.
#include "ilbmtool/formats/output_format.h"

#include <algorithm>
#include <filesystem>

#include "hostside/tool_error.h"
#include "ilbmtool/formats/png_writer.h"
#include "ilbmtool/formats/pnm_writer.h"

namespace {

// Maps format names and file extensions to an OutputFormat, and an OutputFormat to the sink that
// writes it. One table serves both directions: formatNamed searches it by name, extensionOf by
// value. chooseOutputFormat settles the format from the forced name or the target, and makeSink
// then builds the writer for it.
struct FormatName {
  const char *name;
  OutputFormat format;
};
constexpr FormatName kFormats[] = {{"png", OutputFormat::Png},
                                   {"ppm", OutputFormat::Ppm},
                                   {"pgm", OutputFormat::Pgm},
                                   {"pam", OutputFormat::Pam},
                                   {"pnm", OutputFormat::Pnm}};

// `name` is a copy, lowered in place, so "PNG" matches "png". `format` is left untouched when
// nothing matches.
bool formatNamed(std::string name, OutputFormat &format) {
  // Taking unsigned char matters: tolower is undefined for negative values other than EOF, which a
  // plain char above 127 may become.
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(tolower(c)); });
  for (const FormatName &f : kFormats)
    if (name == f.name) {
      format = f.format;
      return true;
    }
  return false;
}

// The extension comes with its dot: "a.PPM" gives ".PPM" and looks up "PPM". A bare trailing dot,
// as in "a.", has size 1 and is refused.
bool formatOfName(const std::string &name, OutputFormat &format) {
  std::string extension = std::filesystem::path(name).extension().string();
  return extension.size() > 1 && formatNamed(extension.substr(1), format);
}

}  // namespace

OutputFormat chooseOutputFormat(const std::string &target,
                                const std::string &forced) {
  OutputFormat format = OutputFormat::Pnm;
  if (!forced.empty()) {
    if (!formatNamed(forced, format))
      throw UsageError("unknown format '" + forced +
                       "': use png, ppm, pgm, pam or pnm");
    return format;
  }
  // Tested after `forced`, so --format can still send a PNG to standard output.
  if (target == "-") return OutputFormat::Pnm;
  if (formatOfName(target, format)) return format;
  throw UsageError("cannot tell the output format from the name '" + target +
                   "': name it .png, .ppm, .pgm, .pam or .pnm, or give "
                   "--format");
}

bool hasPictureExtension(const std::string &name) {
  OutputFormat format;
  return formatOfName(name, format);
}

std::string extensionOf(OutputFormat format) {
  for (const FormatName &f : kFormats)
    if (f.format == format) return f.name;
  // Each enumerator has a table entry, so only a value outside the enum gets here.
  return "png";
}

std::unique_ptr<RowSink> makeSink(OutputFormat format, FILE *out,
                                  const PngOptions &png) {
  switch (format) {
    case OutputFormat::Png:
      return std::make_unique<PngWriter>(out, png);
    case OutputFormat::Ppm:
      return std::make_unique<PnmWriter>(out, PnmKind::Ppm);
    case OutputFormat::Pgm:
      return std::make_unique<PnmWriter>(out, PnmKind::Pgm);
    case OutputFormat::Pam:
      return std::make_unique<PnmWriter>(out, PnmKind::Pam);
    // Leaves the switch for the Auto writer below, which is also the fallback for a value outside
    // the enum.
    case OutputFormat::Pnm:
      break;
  }
  return std::make_unique<PnmWriter>(out, PnmKind::Auto);
}
