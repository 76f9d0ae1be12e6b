// Every output replaces its target whole, keeping the permissions and owner
// of the file it replaces.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tool_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;

struct Edit {
  std::string label;
  std::string target;  // the file the edit replaces
  Bytes before;        // its contents before the edit
  std::vector<std::string> args;
};

class WholeEdits : public ToolTest {
 protected:
  // One edit of each kind, each with a target of its own.
  std::vector<Edit> edits() {
    Bytes picture =
        readFileBytes(encodedPng("master-pic", rgbPicture(7, 5, false)));
    std::string page = pagePng(4);
    auto edit = [&](const std::string &label, const std::string &name,
                    const Bytes &before, std::vector<std::string> args) {
      return Edit{label, path(name), before, std::move(args)};
    };
    return {
        edit("encode", "pic.iff", picture, {"encode", page, path("pic.iff")}),
        edit("decode", "out.png", text("an old picture"),
             {"decode", path("master-pic.iff"), path("out.png")}),
    };
  }

  std::vector<std::string> hiddenFiles() {
    std::vector<std::string> hidden;
    for (const std::string &name : filesIn(dir_.path()))
      if (name[0] == '.') hidden.push_back(name);
    return hidden;
  }
};

struct stat statOf(const std::string &file) {
  struct stat info {};
  stat(file.c_str(), &info);
  return info;
}

TEST_F(WholeEdits, ReplacedFilesKeepTheirPermissionsAndOwner) {
  bool root = geteuid() == 0;
  for (const Edit &e : edits()) {
    SCOPED_TRACE(e.label);
    writeFileBytes(e.target, e.before);
    chmod(e.target.c_str(), 0751);
    if (root) {
      ASSERT_EQ(chown(e.target.c_str(), kNobody, kNobody), 0);
    }
    ok(e.args);
    EXPECT_NE(readFileBytes(e.target), e.before);
    struct stat after = statOf(e.target);
    EXPECT_EQ(after.st_mode & 07777, 0751u);
    if (root) {
      EXPECT_EQ(after.st_uid, kNobody);
      EXPECT_EQ(after.st_gid, kNobody);
    }
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
  }
}

}  // namespace
