// Byte edits of a good file, written so a table of damaged files stays
// readable: "offset=old=new", several separated by blanks, e.g.
//   "4=0000003a=ffffffff 40=01=02"
// offset is decimal or 0x-prefixed hex; old and new are hex bytes of equal
// length. The old bytes must be what the file holds there, so an edit names
// what it changes and fails loudly when its fixture moves.
#ifndef ILBM_TESTS_SUPPORT_BYTE_EDITS_H
#define ILBM_TESTS_SUPPORT_BYTE_EDITS_H

#include <cstdint>
#include <string>
#include <vector>

// Applies every edit to `file` in order. Returns "" on success, otherwise
// what was wrong (bad notation, offset past the end, old bytes differ); the
// file may then be partly edited.
std::string applyByteEdits(std::vector<uint8_t> &file,
                           const std::string &edits);

#endif
