// The little JSON the info command prints.
#ifndef ILBMTOOL_CLI_JSON_TEXT_H
#define ILBMTOOL_CLI_JSON_TEXT_H

#include <string>

// `text` as a quoted JSON string.
std::string jsonString(const std::string &text);

#endif
