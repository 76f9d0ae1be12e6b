#include "hostside/pages/json_string.h"

#include <cstdio>
#include <string_view>

#include "hostside/error/printable.h"

namespace {

void appendUnicodeEscape(std::string &out, unsigned code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
  out += escaped;
}

}  // namespace

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  std::string_view all(text);
  for (size_t at = 0; at < all.size();) {
    unsigned char c = static_cast<unsigned char>(all[at]);
    size_t length = utf8Length(all.substr(at));
    // A two-byte C1 control: c2 80..9f, U+0080 to U+009F.
    bool c1 = length == 2 && c == 0xc2 &&
              static_cast<unsigned char>(all[at + 1]) < 0xa0;
    if (length == 0) {
      appendUnicodeEscape(out, c);
    } else if (c1) {
      appendUnicodeEscape(out, static_cast<unsigned char>(all[at + 1]));
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      appendUnicodeEscape(out, c);
    } else {
      out.append(all.substr(at, length));
    }
    at += length ? length : 1;
  }
  return out + "\"";
}
