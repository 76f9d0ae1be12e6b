// Every test program checks, before its first test, that it runs on the
// kernel it was meant for: ILBM_TEST_KERNEL=contrary asks for the contrary
// kernel (the test registration sets it, with the library path that finds
// that kernel); unset, the stand-in. A program that silently found the
// other kernel would pass without testing what it claims.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vxkernel/vxkernel.h"

namespace {

bool onContraryKernel() {
  return (vxKernelChoices() & VX_CHOICE_BUFFERS_WRITES) == 0;
}

// A failure in a test environment's SetUp only skips the tests, and the
// program would answer success: a wrong kernel ends the program instead.
class KernelCheck : public testing::Environment {
 public:
  void SetUp() override {
    const char *wanted = std::getenv("ILBM_TEST_KERNEL");
    bool contrary = wanted && std::strcmp(wanted, "contrary") == 0;
    if (onContraryKernel() == contrary) return;
    std::fprintf(
        stderr, "ILBM_TEST_KERNEL=%s, but the program loaded the %s kernel\n",
        wanted ? wanted : "", onContraryKernel() ? "contrary" : "stand-in");
    std::exit(1);
  }
};

const testing::Environment *const kKernelCheck =
    testing::AddGlobalTestEnvironment(new KernelCheck);

}  // namespace
