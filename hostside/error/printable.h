// Bytes shown in a message or printed to a terminal. A file's bytes (a
// chunk id, a group type, a text chunk) may be anything: a NUL would cut
// the sentence, an ESC drive the user's terminal, a stray byte from 0x80 up
// break the UTF-8 a GError or a JSON reader expects. Every host passes them
// through these before they reach a message.
#ifndef HOSTSIDE_ERROR_PRINTABLE_H
#define HOSTSIDE_ERROR_PRINTABLE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A file's bytes as printable ASCII: the characters from space to '~' as
// they are, every other byte and the backslash itself as "\xNN" (two hex
// digits), so that no two byte strings read the same.
std::string printableBytes(std::string_view bytes);

// A name (a path, the user's own) or a whole message as printable text:
// UTF-8 characters kept as they are, control characters (below 0x20, DEL,
// and 0x80 to 0x9f) and bytes that are not UTF-8 as "\xNN", one for each
// byte they take.
std::string printableText(std::string_view text);

// The length of the UTF-8 character at the start of `text` (1 to 4), or 0
// when it starts with no well-formed one (a stray or overlong byte, a
// surrogate, a character beyond U+10FFFF, a sequence cut short).
size_t utf8Length(std::string_view text);

// The code point of the character of `length` bytes (utf8Length's answer,
// not 0) at the start of `text`.
uint32_t utf8CodePoint(std::string_view text, size_t length);

// Below 0x20, DEL, and the C1 controls 0x80 to 0x9f (0x9b starts an escape
// sequence on some terminals as ESC [ does).
bool isControlCharacter(uint32_t code);

#endif
