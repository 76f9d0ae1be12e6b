// ByteRun1 records unpacked from memory into memory, for the filter's rows
// (read in blocks through the kernel) and the hosts' streams alike. Each
// record takes 1 to 129 bytes and gives at most 128, so the work is bounded
// by the bytes taken; nothing is allocated.
#ifndef CODEC_DECODE_BYTERUN1_UNPACK_H
#define CODEC_DECODE_BYTERUN1_UNPACK_H

#include <cstdint>

// The fewest coded bytes that give `bytes` unpacked ones: records of 128
// bytes, each a control byte and the byte it repeats.
constexpr uint64_t leastByteRun1Bytes(uint64_t bytes) {
  constexpr uint64_t kLongestRecord = 128;
  return 2 * ((bytes + kLongestRecord - 1) / kLongestRecord);
}

// Why unpacking stopped.
enum class RunStop : uint8_t {
  filled,     // the output is full
  needInput,  // the next record is not whole in the input
  overrun,    // the next record would write past the output's end
};

struct RunProgress {
  int32_t read;     // input bytes taken: whole records only
  int32_t written;  // output bytes written
  RunStop stop;
};

// Unpacks whole records from in[0, inLength) into out[0, outLength) until
// the output is full or the next record cannot be taken. A record is taken
// whole or not at all: after needInput the caller keeps the bytes from
// `read` on and calls again with more behind them. No-op records after the
// output is full are left for the next call.
RunProgress unpackRecords(const uint8_t *in, int32_t inLength, uint8_t *out,
                          int32_t outLength);

// What a record cut by the output's end still has to give.
struct RunCarry {
  int32_t repeats = 0;  // times `value` is still to be written
  int32_t copies = 0;   // literal bytes still to be copied from the input
  uint8_t value = 0;
};

// The same for rows of a stream in which a record may go on into the next
// row, as some writers let it: a record the output's end cuts is kept in
// *carry and finished first by the next call. Stops at filled or needInput
// only; after needInput, as above.
RunProgress unpackRunningRecords(RunCarry *carry, const uint8_t *in,
                                 int32_t inLength, uint8_t *out,
                                 int32_t outLength);

#endif
