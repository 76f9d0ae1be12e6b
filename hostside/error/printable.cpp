#include "hostside/error/printable.h"

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void appendEscaped(std::string &out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0xf];
}

}  // namespace

uint32_t utf8CodePoint(std::string_view text, size_t length) {
  // The bits of the lead byte that belong to the code point, by length.
  static constexpr unsigned char kLeadBits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  uint32_t code = static_cast<unsigned char>(text[0]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i)
    code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3f);
  return code;
}

bool isControlCharacter(uint32_t code) {
  return code < 0x20 || (code >= 0x7f && code < 0xa0);
}

std::string printableBytes(std::string_view bytes) {
  std::string out;
  for (unsigned char byte : bytes) {
    if (byte >= ' ' && byte <= '~' && byte != '\\')
      out += static_cast<char>(byte);
    else
      appendEscaped(out, byte);
  }
  return out;
}

// UTF-8 (RFC 3629): a lead byte saying the length, then continuation bytes
// 10xxxxxx; the second byte's range rules out overlong forms, surrogates
// (U+D800 to U+DFFF) and characters past U+10FFFF.
//
//   00..7f                         one byte
//   c2..df 80..bf                  two
//   e0     a0..bf 80..bf           three (e0: no overlong)
//   e1..ec 80..bf 80..bf
//   ed     80..9f 80..bf           (ed: no surrogate)
//   ee..ef 80..bf 80..bf
//   f0     90..bf 80..bf 80..bf    four (f0: no overlong)
//   f1..f3 80..bf 80..bf 80..bf
//   f4     80..8f 80..bf 80..bf    (f4: at most U+10FFFF)
size_t utf8Length(std::string_view text) {
  if (text.empty()) return 0;
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                  : lead >= 0xe0 && lead <= 0xef ? 3
                  : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                 : 0;
  if (length == 0 || text.size() < length) return 0;
  unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
  unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
  if (at(1) < low || at(1) > high) return 0;
  for (size_t i = 2; i < length; ++i)
    if ((at(i) & 0xc0) != 0x80) return 0;
  return length;
}

std::string printableText(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    std::string_view rest = text.substr(at);
    size_t length = utf8Length(rest);
    size_t taken = length ? length : 1;
    if (length && !isControlCharacter(utf8CodePoint(rest, length)))
      out.append(rest.substr(0, length));
    else
      for (unsigned char byte : rest.substr(0, taken)) appendEscaped(out, byte);
    at += taken;
  }
  return out;
}
