#include "write/pixel_ratio.h"

// At most 43 levels deep for 16-bit sizes (two consecutive Fibonacci numbers).
void reduceAspect(int32_t &x, int32_t &y) {
  if (x == 1 || y == 1 || y == 0) return;
  int32_t quotient = x / y;
  int32_t remainder = x % y;
  if (remainder == 0) {
    x = quotient;
    y = 1;
    return;
  }
  if (quotient != 0) {
    // x = y * q + r: reduce r : y, then rebuild x from the reduced pair.
    reduceAspect(remainder, y);
    x = y * quotient + remainder;
    return;
  }
  reduceAspect(y, x);  // x < y: the same walk with the roles swapped
}
