// Background colours by name and alpha compositing.
#include "ilbmtool/formats/alpha.h"

#include <cstdlib>

#include "hostside/tool_error.h"

namespace {

struct NamedColour {
  const char *name;
  Rgb colour;
};
constexpr NamedColour kNamed[] = {
    {"black", {0, 0, 0}}, {"white", {255, 255, 255}}, {"gray", {128, 128, 128}},
    {"red", {255, 0, 0}}, {"green", {0, 255, 0}},     {"blue", {0, 0, 255}}};

bool isHexDigits(const std::string &text) {
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

}  // namespace

Rgb parseBackground(const std::string &text) {
  for (const NamedColour &n : kNamed)
    if (text == n.name) return n.colour;
  if (text.size() == 7 && text[0] == '#' && isHexDigits(text.substr(1))) {
    unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
    return Rgb{static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  }
  throw UsageError("unknown colour '" + text +
                   "': use #rrggbb or black, white, gray, red, green, blue");
}

void flattenRow(const uint8_t *in, int32_t width, int channels,
                const Rgb &background, uint8_t *out) {
  const uint8_t bg[3] = {background.red, background.green, background.blue};
  for (int32_t x = 0; x < width; ++x, in += channels + 1)
    for (int c = 0; c < channels; ++c)
      *out++ = over(in[c], in[channels], bg[c]);
}
