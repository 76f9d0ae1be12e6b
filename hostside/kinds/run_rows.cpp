#include "hostside/kinds/run_rows.h"

bool takeRunRow(ChunkStream &stream, RunCarry *carry, uint8_t *out,
                size_t count) {
  const uint8_t *in = nullptr;
  size_t have = stream.window(1, &in);
  size_t o = 0;
  for (;;) {
    RunProgress run = unpackRunningRecords(carry, in, int32_t(have), out + o,
                                           int32_t(count - o));
    stream.skip(size_t(run.read));
    o += size_t(run.written);
    if (run.stop == RunStop::filled) return true;
    size_t left = have - size_t(run.read);  // the start of a cut record
    have = stream.window(left + 1, &in);
    if (have <= left) return false;
  }
}
