// Every test program checks, before its first test, that it runs on the
// kernel it was meant for: ILBM_TEST_KERNEL=contrary asks for the contrary
// kernel (the test registration sets it, with the library path that finds
// that kernel); unset, the stand-in. A program that silently found the
// other kernel would pass without testing what it claims.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "vxkernel/vxkernel.h"

namespace {

bool onContraryKernel() {
  return (vxKernelChoices() & VX_CHOICE_BUFFERS_WRITES) == 0;
}

class KernelCheck : public testing::Environment {
 public:
  void SetUp() override {
    const char *wanted = std::getenv("ILBM_TEST_KERNEL");
    bool contrary = wanted && std::strcmp(wanted, "contrary") == 0;
    ASSERT_EQ(onContraryKernel(), contrary)
        << "ILBM_TEST_KERNEL=" << (wanted ? wanted : "")
        << ", but the program loaded the "
        << (onContraryKernel() ? "contrary" : "stand-in") << " kernel";
  }
};

const testing::Environment *const kKernelCheck =
    testing::AddGlobalTestEnvironment(new KernelCheck);

}  // namespace
