#include "hostside/pages/json_string.h"

#include <cstdio>
#include <string_view>

#include "hostside/error/printable.h"

namespace {

void appendUnicodeEscape(std::string &out, uint32_t code) {
  char escaped[8];
  std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(code));
  out += escaped;
}

}  // namespace

std::string jsonString(const std::string &text) {
  std::string out = "\"";
  std::string_view all(text);
  for (size_t at = 0; at < all.size();) {
    std::string_view rest = all.substr(at);
    size_t length = utf8Length(rest);
    if (length == 0) {  // a stray byte, as the character of its number
      appendUnicodeEscape(out, static_cast<unsigned char>(rest[0]));
      ++at;
      continue;
    }
    uint32_t code = utf8CodePoint(rest, length);
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (isControlCharacter(code)) {
      appendUnicodeEscape(out, code);
    } else {
      out.append(rest.substr(0, length));
    }
    at += length;
  }
  return out + "\"";
}
