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
#include "support/ilbm_pictures.h"
#include "support/load_harness.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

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

// The loaded library's own entry points read a picture. Its kernel calls
// reach the host's kernel: fltInfo reads through a handle the host opened,
// and every block it takes comes back.
TEST(HostLoading, LoadedEntryPointsReadAPicture) {
  TempDir dir;
  std::string path = dir.file("picture.iff");
  Bytes body = join({planarRow({0, 1, 2, 3}, 8), planarRow({3, 2, 1, 0}, 8)});
  writeFileBytes(
      path, ilbmForm(pictureFields(4, 2, 8, 0), {cmap(colourRamp(256))}, body));
  Library library = openFilter();
  ASSERT_NE(library, nullptr);
  auto info = reinterpret_cast<InfoEntry>(entry(library, "fltInfo"));
  auto load = reinterpret_cast<LoadEntry>(entry(library, "fltLoad"));
  ASSERT_TRUE(info && load);
  int32_t live = vxLiveAllocations();

  InfoResult described = describePicture(path, 1, 0, info);
  ASSERT_EQ(described.status, STATUS_OK);
  EXPECT_EQ(described.info.width, 4);
  EXPECT_EQ(described.info.height, 2);
  EXPECT_EQ(described.info.bitsPerPixel, 8);
  EXPECT_EQ(described.info.pageCount, 1);

  LoadSettings settings;
  settings.rowBytes = 4;
  settings.entry = load;
  LoadResult loaded = loadPicture(path, settings);
  ASSERT_EQ(loaded.status, STATUS_OK);
  ASSERT_EQ(loaded.strips.size(), 2u);
  EXPECT_EQ(loaded.strips[0].pixels, (Bytes{0, 1, 2, 3}));
  EXPECT_EQ(loaded.strips[1].pixels, (Bytes{3, 2, 1, 0}));
  ASSERT_EQ(loaded.palette.size(), 256u);
  EXPECT_EQ(loaded.palette[1].red, 8);  // the ramp's second colour
  EXPECT_EQ(vxLiveAllocations(), live);
  EXPECT_EQ(vxOpenHandles(), 0);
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
