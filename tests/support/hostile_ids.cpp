#include "support/hostile_ids.h"

#include <cstdio>

const std::vector<HostileId> &hostileIds() {
  static const std::vector<HostileId> kIds = {
      {"a NUL", std::string("\0ABC", 4), "\\x00ABC"},
      {"a terminal's clear screen", "\x1b[2J", "\\x1b[2J"},
      {"line ends", "\r\nAB", "\\x0d\\x0aAB"},
      {"bytes from 0x80 up", "\x80\x9b\xfe\xff", "\\x80\\x9b\\xfe\\xff"},
      // Well-formed UTF-8 ("é") is still a file's bytes, not a name.
      {"UTF-8 bytes",
       "\xc3\xa9"
       "AB",
       "\\xc3\\xa9AB"},
      {"UTF-8 cut short", "A\xe2\x82(", "A\\xe2\\x82("},
      {"a quote and a backslash", "a\"\\b", "a\"\\x5cb"},
  };
  return kIds;
}

Bytes pbmCutAt(const std::string &id) {
  BmhdFields fields{3, 2, 8};
  Bytes whole =
      group("FORM", "PBM ",
            {bmhd(fields), chunk("CMAP", Bytes(768)), chunk(id, Bytes(6))});
  whole.resize(whole.size() - 3);
  return whole;
}

std::string pbmCutRefusal(const std::string &shown) {
  return "damaged or truncated PBM file: its " + shown +
         " chunk records 6 bytes, only 3 of them are there";
}

Bytes ilbmWithChunk(const std::string &id) {
  BmhdFields fields{4, 2, 2};
  return group("FORM", "ILBM",
               {bmhd(fields), chunk("CMAP", Bytes(12)), chunk(id, text("ab")),
                chunk("BODY", Bytes(8))});
}

std::string controlByteIn(const std::string &text) {
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\n') || c == 0x7f) {
      char found[40];
      std::snprintf(found, sizeof found, "byte 0x%02x at %zu", c, i);
      return found;
    }
  }
  return "";
}
