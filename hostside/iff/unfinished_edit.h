// The mark an in-place edit of a "CAT " file carries while it runs.
//
//   0 "CAT "   4 FF FF FF FF (size)   8 "EDIT" (type)
//
// The filter moves pages inside the file itself, so a stop in the middle
// leaves pages half moved, or whole pages in an order that is neither the
// old one nor the new one. The marked size can never be the file's length
// minus 8, so the filter refuses the file until it writes a size of its own
// (it does so only where every page is whole). The marked type, which the
// filter never reads, is what the hosts go by: they refuse the file, and
// never cut it at a recorded size, until the editor has flushed the
// finished edit and put the type back.
#ifndef HOSTSIDE_UNFINISHED_EDIT_H
#define HOSTSIDE_UNFINISHED_EDIT_H

#include <cstdint>
#include <string>

class IffFile;

constexpr uint8_t kUnfinishedSize[4] = {0xff, 0xff, 0xff, 0xff};
constexpr uint8_t kUnfinishedType[4] = {'E', 'D', 'I', 'T'};
// The type this system writes, which repair puts back.
constexpr uint8_t kCatType[4] = {'I', 'L', 'B', 'M'};

// True when `header`, the first 12 bytes of a file, is a "CAT " header with
// the marked type (whatever its size says).
bool markedUnfinished(const uint8_t header[12]);

// Why a marked file cannot be read.
std::string unfinishedEditText();

// Throws HostError with that text when the file is marked; a file that
// cannot be read is left to the reader's own error.
void refuseUnfinishedEdit(const IffFile &file);

#endif
