// How one input of the faults fuzz target becomes an edit that meets a
// failing kernel: the file's bytes come first (damaged or not), the last six
// bytes choose the edit and the fault. The fuzz target and the replay of
// saved inputs in the unit tests share this, so an input means the same
// everywhere.
#ifndef ILBM_TESTS_SUPPORT_FAULT_INPUTS_H
#define ILBM_TESTS_SUPPORT_FAULT_INPUTS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFaultsTrailerBytes = 6;

// Trailer: 6 bytes.
//   0: bits 0-2 the edit (0 append, 1 insert, 2 replace a page of a CAT,
//      3 delete a page, 4 a single picture saved onto the file; 5, 6 and 7
//      repeat delete, replace and single picture, the edits with a removal);
//      bit 3 raw body; bits 4-7 the depth (as in replaySaveIntoInput)
//   1: the page number, a signed 8-bit number
//   2: the width, modulo 40
//   3: the height, modulo 16, and the picture's seed
//   4: bit 7 the layer (0 the kernel's services, vxFaultArm; 1 beneath its
//      buffer, vxOsFaultArm); bits 0-3 the fault kind, modulo 5, plus 1;
//      bits 4-6 the high bits of the service layer's call number
//   5: the call number that fails, less 1 (beneath the buffer modulo 32:
//      small files make few OS calls)
// The edit runs twice on the same bytes: once clean, held to the invariants
// of entry_invariants.h, and once with the fault armed. Then the kernel holds
// no allocation and no handle; a fault that did not fire changed nothing of
// the clean result; one that fired is reported with a negative status (a
// short one on a call with nothing to shorten may succeed with the clean
// result), and the file is byte-identical, or was changed by the edit's
// removal, which is the one step that overwrites as it goes. A failed close
// is not seen: the edit answers and leaves what the clean run did. Returns
// the first broken invariant, or "".
std::string replayFaultsInput(const std::string &path,
                              const std::vector<uint8_t> &input);

#endif
