/*
 * Parses a blank-separated list of byte edits and applies them to a buffer in memory, one word at
 * a time. Each word is split at its first two '=' signs, and its offset and hex fields must parse
 * before a byte is compared or written. The first error text ends the whole list.
 */
#include "support/byte_edits.h"

#include <cstdlib>
#include <sstream>

namespace {

bool parseHex(const std::string &digits, std::vector<uint8_t> &out) {
  if (digits.empty() || digits.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < digits.size(); i += 2) {
    char *end = nullptr;
    std::string pair = digits.substr(i, 2);
    long value = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

bool parseOffset(const std::string &digits, size_t &offset) {
  if (digits.empty()) return false;
  char *end = nullptr;
  // Base 0 lets the prefix choose the radix, so 40 and 0x28 name the same offset.
  unsigned long long value = std::strtoull(digits.c_str(), &end, 0);
  offset = static_cast<size_t>(value);
  return *end == 0;
}

std::string applyOne(std::vector<uint8_t> &file, const std::string &edit) {
  size_t first = edit.find('='), second = edit.find('=', first + 1);
  if (first == std::string::npos || second == std::string::npos)
    return "edit '" + edit + "' is not offset=old=new";
  size_t offset;
  std::vector<uint8_t> old, replacement;
  if (!parseOffset(edit.substr(0, first), offset) ||
      !parseHex(edit.substr(first + 1, second - first - 1), old) ||
      !parseHex(edit.substr(second + 1), replacement) ||
      old.size() != replacement.size())
    return "edit '" + edit + "' is not offset=old=new";
  if (offset + old.size() > file.size())
    return "edit '" + edit + "' reaches past the end of the file";
  for (size_t i = 0; i < old.size(); ++i) {
    if (file[offset + i] != old[i])
      return "edit '" + edit + "': the file does not hold the old bytes";
    file[offset + i] = replacement[i];
  }
  return "";
}

}  // namespace

std::string applyByteEdits(std::vector<uint8_t> &file,
                           const std::string &edits) {
  std::istringstream words(edits);
  std::string edit;
  // Later edits see the bytes earlier ones wrote. A blank list has no words and succeeds without
  // touching the file.
  while (words >> edit) {
    std::string error = applyOne(file, edit);
    if (!error.empty()) return error;
  }
  return "";
}
