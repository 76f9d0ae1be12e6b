// What the row codecs must do for any row: checked by the codec fuzz target
// and the replay of saved inputs. Each check returns "" when every invariant
// held, otherwise the first one broken.
#ifndef ILBM_TESTS_SUPPORT_CODEC_INVARIANTS_H
#define ILBM_TESTS_SUPPORT_CODEC_INVARIANTS_H

#include <cstdint>
#include <string>
#include <vector>

// ByteRun1: each row is encoded exactly as the encoder's rules say (a plain
// reference encoder here), with no 0x80 control byte and within 2n + 5
// bytes; the coded rows, one after the other in the file at `path`, decode
// back to the rows with the position just after each. The decoder reads with
// the smallest block a picture with rows that long has (one plane and a
// mask plane): n + 5 bytes, so rows that do not compress need more than one
// read.
std::string checkByteRun1(const std::string &path,
                          const std::vector<std::vector<uint8_t>> &rows);

// Pixels to planes to pixels: a pixel row of `width` pixels at `depth` bits
// (1 to 8 or 24) comes back bit for bit, as far as the plane rows hold it,
// with zeros after.
std::string checkPlaneRoundTrip(const std::vector<uint8_t> &pixelRow,
                                int32_t width, int32_t depth);

// Planes to pixels at any plane count (1 to 32): the body decoder's fast
// conversion gives what the plain bit-by-bit rule gives.
std::string checkPlanesToPixels(const std::vector<uint8_t> &planeBytes,
                                int32_t width, int32_t planes);

#endif
