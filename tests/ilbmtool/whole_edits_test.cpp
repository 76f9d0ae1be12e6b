// Every edit replaces its target whole: an edited file keeps its permissions
// and owner, new contents keep those of a file of the writer's, a target the
// user may not write and an output that is the input are refused before
// anything is written, and --in-place edits give the same file as edits on a
// copy.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
    Bytes book = readFileBytes(threePageBook(path("master.iff")));
    Bytes picture =
        readFileBytes(encodedPng("master-pic", rgbPicture(7, 5, false)));
    Bytes padded = book;
    padded.insert(padded.end(), 64, 0x1a);
    std::string page = pagePng(4);
    auto edit = [&](const std::string &label, const std::string &name,
                    const Bytes &before, std::vector<std::string> args) {
      return Edit{label, path(name), before, std::move(args)};
    };
    return {
        edit("encode", "pic.iff", picture, {"encode", page, path("pic.iff")}),
        edit("decode", "out.png", text("an old picture"),
             {"decode", path("master-pic.iff"), path("out.png")}),
        edit("append", "a.iff", book, {"encode", page, path("a.iff"), "--cat"}),
        edit("insert", "i.iff", book,
             {"encode", page, path("i.iff"), "--insert", "1"}),
        edit("replace", "r.iff", book,
             {"encode", page, path("r.iff"), "--replace", "2"}),
        edit("delete", "d.iff", book, {"delete", path("d.iff"), "--page", "2"}),
        edit("repair", "f.iff", padded, {"repair", path("f.iff")}),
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

// An edited file keeps its owner and permissions; new contents written over
// a file keep its permissions when it is the writer's, and as root over
// another user's (nobody's) file are root's, with a new file's permissions.
TEST_F(WholeEdits, ReplacedFilesKeepTheirPermissionsAndOwner) {
  bool root = geteuid() == 0;
  mode_t mask = umask(022);
  for (const Edit &e : edits()) {
    SCOPED_TRACE(e.label);
    bool newContents = e.label == "encode" || e.label == "decode";
    writeFileBytes(e.target, e.before);
    chmod(e.target.c_str(), 0751);
    if (root) {
      ASSERT_EQ(chown(e.target.c_str(), kNobody, kNobody), 0);
    }
    ok(e.args);
    EXPECT_NE(readFileBytes(e.target), e.before);
    struct stat after = statOf(e.target);
    bool ours = root && newContents;
    EXPECT_EQ(after.st_mode & 07777, ours ? 0644u : 0751u);
    if (root) {
      EXPECT_EQ(after.st_uid, ours ? 0u : kNobody);
      EXPECT_EQ(after.st_gid, ours ? 0u : kNobody);
    }
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
  }
  umask(mask);
}

// The ACL of `file` as getfacl prints it (no header), "" when none can be
// read.
std::string aclOf(const std::string &file) {
  std::string acl;
  if (FILE *out =
          popen(("getfacl -cp '" + file + "' 2>/dev/null").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, out)) acl += line;
    pclose(out);
  }
  return acl;
}

std::string extendedAttribute(const std::string &file, const char *name) {
  char value[256];
  ssize_t n = getxattr(file.c_str(), name, value, sizeof value);
  return n < 0 ? "" : std::string(value, static_cast<size_t>(n));
}

// An ACL and an extended attribute are the file's too: every edit keeps
// them, and so do new contents over a file of the writer's.
TEST_F(WholeEdits, ReplacedFilesKeepTheirAclAndExtendedAttributes) {
  const char kNote[] = "user.note";
  const std::string note = "drawn by hand";
  for (const Edit &e : edits()) {
    SCOPED_TRACE(e.label);
    writeFileBytes(e.target, e.before);
    chmod(e.target.c_str(), 0640);
    if (std::system(("setfacl -m u:nobody:rw- '" + e.target + "'").c_str()) !=
            0 ||
        setxattr(e.target.c_str(), kNote, note.data(), note.size(), 0) != 0)
      GTEST_SKIP() << "no setfacl (./dev deps installs it), or a folder "
                      "without ACLs and extended attributes";
    std::string acl = aclOf(e.target);
    ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
    ok(e.args);
    EXPECT_NE(readFileBytes(e.target), e.before);
    EXPECT_EQ(aclOf(e.target), acl);
    EXPECT_EQ(statOf(e.target).st_mode & 0777, 0660u);  // the ACL's mask
    EXPECT_EQ(extendedAttribute(e.target, kNote), note);
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
  }
}

// As root the tool runs as nobody, who may create files in the folder but
// may not write the target; otherwise the target is made read-only.
TEST_F(WholeEdits, TargetsTheUserMayNotWriteAreRefused) {
  bool root = geteuid() == 0;
  std::vector<Edit> all = edits();
  chmod(dir_.path().c_str(), 0777);
  ToolLaunch launch;
  if (root) launch.user = kNobody;
  for (const Edit &e : all) {
    SCOPED_TRACE(e.label);
    writeFileBytes(e.target, e.before);
    chmod(e.target.c_str(), root ? 0644 : 0444);
    std::vector<std::string> names = filesIn(dir_.path());
    ToolRun run = runTool(launch, e.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + e.target +
                           ": cannot write it: Permission denied\n");
    EXPECT_EQ(readFileBytes(e.target), e.before);
    EXPECT_EQ(filesIn(dir_.path()), names);
  }
}

// A folder the user may write but not read (0333) cannot be opened to be
// flushed after the rename: the edit is made and answered 0, with a note,
// so that nobody makes it twice. (As root the tool runs as nobody, since
// root reads every folder.)
TEST_F(WholeEdits, AFolderThatCannotBeFlushedLeavesTheEditMadeAndSaysSo) {
  bool root = geteuid() == 0;
  chmod(dir_.path().c_str(), 0777);
  std::string png = path("p.png");
  writePng(png, palettePicture(6, 4, 4, 2));
  chmod(png.c_str(), 0644);
  std::string folder = path("out");
  std::filesystem::create_directory(folder);
  chmod(folder.c_str(), 0333);
  ToolLaunch launch;
  if (root) launch.user = kNobody;
  std::string book = folder + "/book.iff";
  for (int pages = 1; pages <= 2; ++pages) {
    ToolRun run = runTool(launch, {"encode", png, book, "--cat"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "ilbmtool: " + book + ": written, but its folder " +
                           folder +
                           " cannot be flushed to the disk (Permission "
                           "denied): the change may not survive a power "
                           "loss\n");
    EXPECT_NE(ok({"info", book}).find("page 1 of " + std::to_string(pages)),
              std::string::npos);
  }
  chmod(folder.c_str(), 0755);
}

TEST_F(WholeEdits, AnOutputThatIsTheInputIsRefused) {
  std::string png = path("p.png");
  writePng(png, palettePicture(6, 4, 4, 2));
  std::string pic = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string book = threePageBook(path("book.iff"));
  std::filesystem::create_hard_link(png, path("same.png"));
  // The second page's output of --all-pages is the input itself.
  std::filesystem::copy_file(book, path("pages-2.png"));
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::string stdinPath = "";
  } cases[] = {
      // --format and --force: past the refusals of surprising names.
      {{"decode", pic, pic, "--format", "png"}, pic},
      {{"encode", png, png, "--force"}, png},
      {{"encode", png, path("same.png"), "--force"}, path("same.png")},
      {{"encode", book, book, "--cat"}, book},
      {{"encode", book, book, "--insert", "1", "--in-place"}, book},
      {{"decode", path("pages-2.png"), path("pages.png"), "--all-pages"},
       path("pages-2.png")},
      // Standard input, whatever the output's name.
      {{"encode", "-", path("same.png"), "--force"}, path("same.png"), png},
      {{"decode", "-", pic, "--format", "png"}, pic, pic},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[2]);
    std::vector<std::string> names = filesIn(dir_.path());
    Bytes before = readFileBytes(c.output);
    ToolRun run = runTool(c.args, c.stdinPath);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "ilbmtool: " + c.args[1] + ": the output " + c.output +
                           " is the input file: give another name\n");
    EXPECT_EQ(readFileBytes(c.output), before);
    EXPECT_EQ(filesIn(dir_.path()), names);  // not even page 1 of --all-pages
  }
}

// An edit on a copy gives the file a new inode, so another hard link keeps
// the old contents; --in-place edits the one file of both names.
TEST_F(WholeEdits, InPlaceEditsGiveTheSameFile) {
  std::string link = path("link");
  for (Edit &e : edits()) {
    if (e.args[0] != "delete" && e.args.size() < 4) continue;  // not CAT edits
    SCOPED_TRACE(e.label);
    writeFileBytes(e.target, e.before);
    std::filesystem::create_hard_link(e.target, link);
    ok(e.args);
    Bytes onCopy = readFileBytes(e.target);
    EXPECT_EQ(readFileBytes(link), e.before);
    std::filesystem::remove(link);

    writeFileBytes(e.target, e.before);
    std::filesystem::create_hard_link(e.target, link);
    e.args.push_back("--in-place");
    ok(e.args);
    EXPECT_EQ(readFileBytes(e.target), onCopy);
    EXPECT_EQ(readFileBytes(link), onCopy);
    std::filesystem::remove(link);
    EXPECT_EQ(hiddenFiles(), std::vector<std::string>{});
  }
  ToolRun single = runTool({"encode", pagePng(1), path("x.iff"), "--in-place"});
  EXPECT_EQ(single.exitCode, 2);
  EXPECT_NE(single.err.find("--in-place edits a multi-page file"),
            std::string::npos);
}

TEST_F(WholeEdits, EditsThroughALinkReplaceTheFileItNames) {
  std::filesystem::create_directories(path("real"));
  std::string book = threePageBook(path("real/book.iff"));
  std::filesystem::create_symlink("real/book.iff", path("link.iff"));
  ok({"encode", pagePng(4), path("link.iff"), "--cat"});
  ok({"delete", path("link.iff"), "--page", "1"});
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.iff")));
  std::string pages = ok({"info", book});
  EXPECT_NE(pages.find("page 1 of 3: 12 x 3"), std::string::npos) << pages;
  EXPECT_NE(pages.find("page 3 of 3: 14 x 3"), std::string::npos) << pages;
  EXPECT_EQ(filesIn(path("real")), std::vector<std::string>{"book.iff"});
}

}  // namespace
