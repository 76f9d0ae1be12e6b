// Bytes as every host shows them: a file's bytes, names and messages, and
// JSON strings, at the edges of UTF-8.
#include "hostside/error/printable.h"

#include <gtest/gtest.h>

#include "hostside/pages/json_string.h"

namespace {

TEST(Printable, FileBytesArePrintableAsciiAndReadBackOneWay) {
  struct Case {
    std::string bytes, shown;
  } cases[] = {
      {"ILBM", "ILBM"},
      {std::string("\0\x1f\x7f", 3), "\\x00\\x1f\\x7f"},
      {"\x80\xff", "\\x80\\xff"},
      // A backslash of the file's own cannot pass for an escape.
      {"\\x41", "\\x5cx41"},
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
  };
  for (const Case &c : cases) EXPECT_EQ(printableBytes(c.bytes), c.shown);
}

// printableText keeps UTF-8 characters and escapes control characters and
// stray bytes; jsonString makes the same text a string strict parsers take.
TEST(Printable, NamesKeepUtf8AndLoseControlsAndStrayBytes) {
  struct Case {
    const char *what;
    std::string text, shown, json;
  } cases[] = {
      {"ASCII", "a/b c.iff", "a/b c.iff", "\"a/b c.iff\""},
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
       "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      {"ESC, newline, NUL", std::string("\x1b[2J\n\0", 6), "\\x1b[2J\\x0a\\x00",
       "\"\\u001b[2J\\u000a\\u0000\""},
      {"DEL and C1 CSI", "\x7f\xc2\x9b", "\\x7f\\xc2\\x9b",
       "\"\\u007f\\u009b\""},
      {"the last character before U+0080 and after U+009F", "~\xc2\xa0",
       "~\xc2\xa0", "\"~\xc2\xa0\""},
      {"a stray continuation and lead", "\x80x\xff", "\\x80x\\xff",
       "\"\\u0080x\\u00ff\""},
      {"overlong slash", "\xc0\xaf", "\\xc0\\xaf", "\"\\u00c0\\u00af\""},
      {"overlong three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf",
       "\"\\u00e0\\u0080\\u00af\""},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80",
       "\"\\u00ed\\u00a0\\u0080\""},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
       "\"\\u00f4\\u0090\\u0080\\u0080\""},
      {"cut short at the end", "a\xe2\x82", "a\\xe2\\x82",
       "\"a\\u00e2\\u0082\""},
      {"cut short before ASCII",
       "\xf0\x9f"
       "a",
       "\\xf0\\x9fa", "\"\\u00f0\\u009fa\""},
      {"quote and backslash", "\"\\", "\"\\", "\"\\\"\\\\\""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(printableText(c.text), c.shown);
    EXPECT_EQ(jsonString(c.text), c.json);
  }
}

}  // namespace
