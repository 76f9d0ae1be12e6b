// Chunk ids a damaged or hostile file may hold, how every host shows them
// in a message ("\xNN" for each byte that is not printable ASCII, and for
// the backslash), and the small files that carry them to the hosts.
#ifndef ILBM_TESTS_SUPPORT_HOSTILE_IDS_H
#define ILBM_TESTS_SUPPORT_HOSTILE_IDS_H

#include <string>
#include <vector>

#include "support/iff_builder.h"

struct HostileId {
  const char *what;
  std::string id;     // the 4 bytes in the file
  std::string shown;  // as the hosts print them
};

const std::vector<HostileId> &hostileIds();

// FORM PBM whose last chunk, of `id`, records 6 bytes and holds 3; every
// host refuses it with pbmCutRefusal, naming that chunk.
Bytes pbmCutAt(const std::string &id);
std::string pbmCutRefusal(const std::string &shown);

// A whole FORM ILBM with a chunk of `id` between its CMAP and its BODY.
Bytes ilbmWithChunk(const std::string &id);

// The first byte of `text` below 0x20 other than a line end, or DEL, as
// "byte 0xNN at I", or "" when there is none.
std::string controlByteIn(const std::string &text);

#endif
