// Moving the tail of an open file up or down inside it, in pieces through
// one buffer of the mover's own (pages/piece_copy.h).
#ifndef ILBMFILTER_PAGES_BLOCK_MOVER_H
#define ILBMFILTER_PAGES_BLOCK_MOVER_H

#include <cstdint>

// Moves the bytes from `from` to the end of the file so that they start at
// `to`; the length changes by to - from. Answers STATUS_OK or the status of
// the read, write or seek that failed, and sets *changed to whether the file
// is no longer as it was.
//
// Opening a gap (from < to) grows the file, makes the kernel write the
// growth back (a full disk shows there, before any byte moves) and copies
// back to front; the bytes between from and to are left for the caller to
// overwrite. When it
// fails it is undone: the file is as it was.
//
// Closing a gap (from > to) copies front to back over the bytes between to
// and from and cuts the file at its new end. Those bytes are gone from the
// first piece written on, so a failure after that leaves the file partly
// moved; a failure before it (the first piece's seek or read, or the lone
// cut when nothing follows `from`) leaves the file as it was.
int32_t moveFileBlock(int32_t file, int32_t from, int32_t to, bool *changed);

#endif
