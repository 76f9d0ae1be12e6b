// Output format by name or extension.
#include "ilbmtool/formats/output_format.h"

#include <algorithm>
#include <filesystem>

#include "hostside/error/host_error.h"
#include "ilbmtool/errors/usage_error.h"
#include "ilbmtool/formats/png_writer.h"
#include "ilbmtool/formats/pnm_writer.h"

namespace {

bool formatNamed(std::string name, OutputFormat &format) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(tolower(c)); });
  for (const OutputKind &kind : kOutputKinds)
    if (name == kind.name) {
      format = kind.format;
      return true;
    }
  return false;
}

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
      throw UsageError("unknown format '" + forced + "': use " +
                       outputKindsText());
    return format;
  }
  if (target == "-") return OutputFormat::Pnm;
  if (formatOfName(target, format)) return format;
  throw UsageError("cannot tell the output format from the name '" + target +
                   "': name it " + outputKindsText(".") + ", or give --format");
}

bool hasPictureExtension(const std::string &name) {
  OutputFormat format;
  return formatOfName(name, format);
}

std::string extensionOf(OutputFormat format) {
  for (const OutputKind &kind : kOutputKinds)
    if (kind.format == format) return kind.name;
  return "png";
}

std::string outputKindsText(const std::string &before) {
  std::string text;
  size_t count = std::size(kOutputKinds);
  for (size_t i = 0; i < count; ++i)
    text += (i == 0          ? ""
             : i + 1 < count ? ", "
                             : " or ") +
            before + kOutputKinds[i].name;
  return text;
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
    case OutputFormat::Pnm:
      break;
  }
  return std::make_unique<PnmWriter>(out, PnmKind::Auto);
}
