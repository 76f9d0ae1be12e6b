/* A small kernel user for the crash-point test: writes "a", "b" and "c" to
 * the file named on the command line, each followed by a cut at the end of
 * the file, which writes it back. That is six changing OS calls in turn: a
 * write and a cut per byte. Exit status 0 when all went well, 1 otherwise. */
#include <stdint.h>

#include "vxkernel/vxkernel.h"

int main(int argc, char **argv) {
  int32_t file;
  uint8_t byte;
  if (argc != 2) return 1;
  file = kernelOpen(argv[1], KERNEL_OPEN_CREATE, KERNEL_PERMISSION_WRITE);
  if (file == -1) return 1;
  for (byte = 'a'; byte <= 'c'; ++byte)
    if (kernelWrite(file, &byte, 1) != 1 || kernelWrite(file, &byte, 0) != 0)
      return 1;
  return kernelClose(file) == 0 ? 0 : 1;
}
