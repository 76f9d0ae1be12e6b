// Edits on a really full filesystem: a small tmpfs mounted for the test and
// filled up, so that the kernel's write-backs meet a short write and then
// ENOSPC from the system itself. A save that adds, inserts or puts in place
// a page that does not fit fails and leaves the CAT file byte-identical; a
// delete, which needs no room, works (or fails cleanly). Mounting needs
// root; where it is refused the test is skipped. Linux only: tmpfs.
#if defined(__linux__)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/cat_pages.h"
#include "support/iff_builder.h"
#include "support/picture_host.h"
#include "support/temp_dir.h"
#include "vxkernel/vxkernel.h"

namespace {

// A tmpfs of `size` mounted on a fresh folder, unmounted and removed at the
// end of the scope, whatever the test did.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(const char *size) {
    std::string options = std::string("size=") + size;
    if (::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      refusal_ = std::strerror(errno);
  }
  ~SmallFilesystem() {
    if (mounted_ && ::umount2(dir_.path().c_str(), 0) != 0)
      ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem &) = delete;
  SmallFilesystem &operator=(const SmallFilesystem &) = delete;

  bool mounted() const { return mounted_; }
  const std::string &refusal() const { return refusal_; }
  std::string file(const std::string &name) const { return dir_.file(name); }

  // Writes a file until the system refuses: no byte is left free.
  void fillUp() const {
    int fd = ::open(file("filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> block(4096, 'x');
    while (::write(fd, block.data(), block.size()) ==
           static_cast<ssize_t>(block.size())) {
    }
    while (::write(fd, block.data(), 1) == 1) {
    }
    EXPECT_EQ(errno, ENOSPC);
    ::close(fd);
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
  std::string refusal_;
};

int32_t savePage(const std::string &path, const TestPicture &picture,
                 int32_t optionFlags, int32_t page) {
  SaveTarget target;
  target.formatCode = FMT_ILBM_RAW_CAT;
  target.optionFlags = optionFlags;
  target.pageNumber = page;
  return saveTestPicture(path, picture, target).status;
}

TEST(FullDisk, SavesThatDoNotFitLeaveTheFileAsItWasADeleteStillWorks) {
  SmallFilesystem disk("1m");
  if (!disk.mounted())
    GTEST_SKIP() << "cannot mount a tmpfs here (" << disk.refusal()
                 << "); the full-disk test needs root";
  std::string path = disk.file("book.iff");
  for (uint32_t seed = 1; seed <= 3; ++seed)
    ASSERT_EQ(savePage(path, makeTestPicture(90, 60, 8, seed), 0, 1),
              STATUS_OK);
  const Bytes before = readFileBytes(path);
  disk.fillUp();

  // 80 kB of raw pixels: more than the free end of any block.
  const TestPicture big = makeTestPicture(400, 200, 8, 9);
  struct Case {
    const char *name;
    int32_t optionFlags, page;
  } cases[] = {{"append", 0, 1},
               {"insert 1", SAVE_INSERT_PAGE, 1},
               {"insert 3", SAVE_INSERT_PAGE, 3},
               {"replace 1", SAVE_REPLACE_PAGE, 1},
               {"replace 2", SAVE_REPLACE_PAGE, 2},
               {"replace 3", SAVE_REPLACE_PAGE, 3}};
  const int32_t live = vxLiveAllocations();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_LT(savePage(path, big, c.optionFlags, c.page), 0);
    EXPECT_EQ(readFileBytes(path), before);
    EXPECT_EQ(vxLiveAllocations(), live);
    EXPECT_EQ(vxOpenHandles(), 0);
  }
  SaveTarget single;  // a single picture onto the file
  single.formatCode = FMT_ILBM_RAW;
  EXPECT_LT(saveTestPicture(path, big, single).status, 0);
  EXPECT_EQ(readFileBytes(path), before);

  DeletePageRequest request{path.c_str(), 2};
  int32_t status = fltDeletePage(&request);
  const CatPages layout = walkCatPages(before);
  ASSERT_EQ(layout.pages.size(), 3u);
  if (status == STATUS_OK)
    EXPECT_EQ(readFileBytes(path), editedCat(before, layout.pages[1].start,
                                             layout.pages[1].end, {}));
  else
    EXPECT_EQ(readFileBytes(path), before);
  EXPECT_EQ(status, STATUS_OK) << "a delete needs no room";
  EXPECT_EQ(vxOpenHandles(), 0);
}

}  // namespace
#endif
