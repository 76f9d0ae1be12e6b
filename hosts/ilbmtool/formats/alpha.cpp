// Background colours by name.
#include "ilbmtool/formats/alpha.h"

#include <cstdlib>

#include "hostside/error/host_error.h"
#include "ilbmtool/errors/usage_error.h"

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
