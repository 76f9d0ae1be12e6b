// Checked file access for the reader, the writers and the page editor: a count
// that comes back different from the one asked for is a failure, never data.
#ifndef ILBMFILTER_IFF_FILE_IO_H
#define ILBMFILTER_IFF_FILE_IO_H

#include <cstdint>

// Writes all `count` bytes (nothing when count is 0: a zero write would cut
// the file). STATUS_OK, or STATUS_WRITE_FAILED for a failed or short write.
int32_t writeExactly(int32_t file, const void *data, int32_t count);

// Reads all `count` bytes. STATUS_OK, or STATUS_READ_FAILED for a failed or
// short read.
int32_t readExactly(int32_t file, void *buffer, int32_t count);

// Seeks to an absolute position. STATUS_OK or STATUS_SEEK_FAILED.
int32_t seekTo(int32_t file, int32_t position);

// The file's length (the position is left at the end), or -1.
int32_t seekToEnd(int32_t file);

// Cuts the file at `position`. STATUS_OK, or STATUS_WRITE_FAILED.
int32_t cutFileAt(int32_t file, int32_t position);

// Makes the kernel write back every byte it holds for the file, so that a
// failure beneath its buffer is known while it can still be undone: a cut
// at the file's end, which changes no length. A kernel that buffers must
// have the bytes below a cut in the file before it cuts; one that does not
// buffer cuts nothing. This is the last answer about a changed file the
// filter can get: a close's answer is left to each kernel, so it is never
// read, and a failure only the close could report goes unseen.
// STATUS_OK, STATUS_SEEK_FAILED or STATUS_WRITE_FAILED.
int32_t writeBackAll(int32_t file);

// Writes one zero byte at `position`: the pad byte of an odd length.
int32_t writePadByteAt(int32_t file, int32_t position);

// Writes a 32-bit big-endian value at `position`.
int32_t writeBigEndianAt(int32_t file, int32_t position, uint32_t value);

#endif
