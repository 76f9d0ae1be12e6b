// Text as a JSON string, for every JSON a host prints.
#ifndef HOSTSIDE_JSON_STRING_H
#define HOSTSIDE_JSON_STRING_H

#include <string>

// `text` quoted: quotes and backslashes escaped, control characters as
// \u00XX; other bytes as they are, so UTF-8 names stay readable.
std::string jsonString(const std::string &text);

#endif
