// The filter library as a host loads it: by file, its entry points found by
// their plain names. On Windows this is ilbmfilter.dll beside the program,
// whose kernel calls bind to VXKERNEL.dll by number when it loads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "ilbmfilter/ilbmfilter.h"

namespace {

#if defined(_WIN32)
using Library = HMODULE;
Library openFilter() { return LoadLibraryA("ilbmfilter.dll"); }
void *entry(Library library, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(library, name));
}
void closeFilter(Library library) { FreeLibrary(library); }
#else
using Library = void *;
Library openFilter() {
  const char *dir = std::getenv("ILBM_BUILD_DIR");
  std::string path = std::string(dir ? dir : ".") + "/libilbmfilter.so";
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void *entry(Library library, const char *name) { return dlsym(library, name); }
void closeFilter(Library library) { dlclose(library); }
#endif

TEST(HostLoading, EntryPointsAreFoundByPlainName) {
  Library library = openFilter();
  ASSERT_NE(library, nullptr);
  for (const char *name : {"fltInfo", "fltLoad", "fltSave", "fltDeletePage"})
    EXPECT_NE(entry(library, name), nullptr) << name;
  EXPECT_EQ(entry(library, "_fltInfo"), nullptr);  // no decorated names
  EXPECT_EQ(entry(library, "loadHandler"), nullptr);
  closeFilter(library);
}

#if defined(_WIN32)
TEST(HostLoading, LibraryEntryAnswersOneForEveryReason) {
  Library library = openFilter();
  ASSERT_NE(library, nullptr);
  auto dllMain = reinterpret_cast<BOOL(WINAPI *)(HINSTANCE, DWORD, LPVOID)>(
      entry(library, "DllMain"));
  ASSERT_NE(dllMain, nullptr);
  const DWORD reasons[] = {DLL_PROCESS_ATTACH, DLL_THREAD_ATTACH,
                           DLL_THREAD_DETACH, DLL_PROCESS_DETACH, 7};
  for (DWORD reason : reasons)
    EXPECT_EQ(dllMain(library, reason, nullptr), TRUE) << reason;
  closeFilter(library);
}
#endif

}  // namespace
