#include "choices.h"

extern "C" VX_API int32_t VX_CALL vxKernelChoices(void) {
  return (kBuffersWrites ? VX_CHOICE_BUFFERS_WRITES : 0) |
         (kCreateKeepsBytes ? VX_CHOICE_CREATE_KEEPS_BYTES : 0) |
         (kScattersHandles ? VX_CHOICE_SCATTERS_HANDLES : 0) |
         (kPoisonsFreedBlocks ? VX_CHOICE_POISONS_FREED : 0) |
         (kGrayRoundsToNearest ? VX_CHOICE_GRAY_ROUNDS_TO_NEAREST : 0);
}
