// How one fuzz input becomes calls of the entry points: the file's bytes come
// first, the last byte or bytes choose the options. The fuzz targets and the
// replay of saved inputs in the unit tests share these, so an input means
// the same everywhere. Each writes the file part to `path`, runs the checks
// of entry_invariants.h and returns the first broken invariant, or "".
#ifndef ILBM_TESTS_SUPPORT_FUZZ_INPUTS_H
#define ILBM_TESTS_SUPPORT_FUZZ_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The trailer of each target's input, in bytes (described below).
constexpr size_t kReadTrailerBytes = 1;
constexpr size_t kDeleteTrailerBytes = 1;
constexpr size_t kSaveIntoTrailerBytes = 4;

// Trailer: 1 byte, the row at which the callback says stop (0: never, n: row
// n - 1). Reads pages 1, 2 and -1.
std::string replayReadInput(const std::string &path,
                            const std::vector<uint8_t> &input);

// Trailer: 1 byte, the page to delete as a signed 8-bit number.
std::string replayDeleteInput(const std::string &path,
                              const std::vector<uint8_t> &input);

// Trailer: 4 bytes.
//   0: bit 0 raw body (else ByteRun1); bits 1-2 placement (0 append,
//      1 insert, 2 replace, 3 both flags); bit 3 SAVE_KEEP_APPENDED;
//      bits 4-7 the depth (1 to 8, 24 and repeats)
//   1: the page number, a signed 8-bit number
//   2: the width, modulo 40
//   3: the height, modulo 16, and the picture's seed
std::string replaySaveIntoInput(const std::string &path,
                                const std::vector<uint8_t> &input);

// Trailer: 3 bytes.
//   0: the round-trip depth (modulo 9: 1 to 8, 24); bits 3-7 + 1, the plane
//      count of the planes-to-pixels check
//   1, 2: bits 0-9 the width
// The file part is split into two ByteRun1 rows, and is the pixel row and
// the plane bytes.
std::string replayCodecInput(const std::string &path,
                             const std::vector<uint8_t> &input);

#endif
