// Text as a JSON string, for every JSON a host prints.
#ifndef HOSTSIDE_JSON_STRING_H
#define HOSTSIDE_JSON_STRING_H

#include <string>

// `text` quoted, always valid UTF-8 a strict parser accepts: quotes and
// backslashes escaped; control characters (below 0x20, DEL, 0x80 to 0x9f)
// as \u00XX; a byte that is not part of a UTF-8 character as \u00XX too
// (the character of its number); other UTF-8 as it is, so that names stay
// readable.
std::string jsonString(const std::string &text);

#endif
