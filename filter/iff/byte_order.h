// IFF integers are big-endian: headers are read as whole 32-bit words and
// turned around in place.
#ifndef ILBMFILTER_IFF_BYTE_ORDER_H
#define ILBMFILTER_IFF_BYTE_ORDER_H

#include <cstdint>

// Reverses every complete 4-byte group of the buffer; a trailing remainder of
// fewer than 4 bytes is left alone. Applying it twice restores the buffer.
void readBigEndianLongs(void *buffer, int32_t byteCount);

#endif
