#include "format/chunk_id.h"

bool sameId(const uint8_t id[4], const char (&expected)[5]) {
  for (int i = 0; i < 4; ++i)
    if (id[i] != static_cast<uint8_t>(expected[i])) return false;
  return true;
}

bool sameIdEitherCase(const uint8_t id[4], const char (&upper)[5]) {
  if (sameId(id, upper)) return true;
  for (int i = 0; i < 4; ++i) {
    char c = upper[i];
    char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (id[i] != static_cast<uint8_t>(lower)) return false;
  }
  return true;
}
