// Messages that name what is really wrong: one line "ilbmtool: FILE:
// reason" naming the file at fault (or the option, for a wrong command
// line), and the exit code.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tool_fixture.h"

namespace {

using Messages = ToolTest;

Bytes bodyOf(const std::string &type) {
  return group("FORM", type, {bmhd(BmhdFields{2, 2, 8}), chunk("BODY", {})});
}

struct Case {
  std::string label;
  std::vector<std::string> args;
  int exitCode;
  std::string subject;  // the file or option the line starts with
  std::string words;    // what the line must say after it
};

void expectOneLine(const ToolRun &run, const Case &c) {
  EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
  std::string start = "ilbmtool: " + c.subject;
  EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
  EXPECT_NE(run.err.find(c.words), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

TEST_F(Messages, EachLineNamesTheFileAtFault) {
  const std::string kIlbmOnly = "; ilbmtool reads ILBM only";
  struct Kind {
    std::string type, words;
  } kinds[] = {
      {"PBM ", "a PBM picture: chunky pixels"},
      {"ACBM", "an ACBM picture"},
      {"RGBN", "an RGBN picture"},
      {"RGB8", "an RGB8 picture"},
      {"DEEP", "a DEEP picture"},
  };
  std::vector<Case> cases;
  for (const Kind &k : kinds) {
    std::string name = k.type;
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    name += ".iff";
    writeFileBytes(path(name), bodyOf(k.type));
    writeFileBytes(path("cat-" + name),
                   group("CAT ", k.type, {bodyOf(k.type), bodyOf(k.type)}));
    for (const std::string &file : {path(name), path("cat-" + name)}) {
      cases.push_back({"info " + file, {"info", file}, 1, file, k.words});
      cases.push_back({"decode " + file,
                       {"decode", file, path("o.png")},
                       1,
                       file,
                       kIlbmOnly});
    }
  }
  std::string packed2 = path("packed2.iff");
  writeFileBytes(packed2,
                 ilbmPicture(BmhdFields{16, 2, 1, 0, 2},
                             cmap({0, 0, 0, 255, 255, 255}), {0, 0, 0, 0}));
  const std::string kType2 = "compression type 2 is not supported";
  cases.push_back({"info type 2", {"info", packed2}, 1, packed2, kType2});
  cases.push_back({"decode type 2",
                   {"decode", packed2, path("o.png")},
                   1,
                   packed2,
                   kType2});

  std::string book = threePageBook(path("book.iff"));
  std::string page = pagePng(7);
  cases.push_back({"replace",
                   {"encode", page, book, "--replace", "9"},
                   1,
                   book,
                   "has 3 pages; there is no page 9"});
  cases.push_back({"insert",
                   {"encode", page, book, "--insert", "9"},
                   1,
                   book,
                   "has 3 pages; a page can be inserted as page 1 to 4"});
  cases.push_back({"delete",
                   {"delete", book, "--page", "9"},
                   1,
                   book,
                   "has 3 pages; there is no page 9"});
  std::string noFolder = path("none/out.iff");
  cases.push_back(
      {"no folder", {"encode", page, noFolder}, 1, noFolder, "no such folder"});
  std::filesystem::create_directory(path("plain"));
  writeFileBytes(path("plain/file"), text("x"));
  std::string badDir = path("plain/file/sub");
  cases.push_back({"-o under a file",
                   {"decode", "-o", badDir, book},
                   1,
                   badDir,
                   "cannot create the folder: Not a directory"});
  cases.push_back({"--page 0",
                   {"info", book, "--page", "0"},
                   2,
                   "--page",
                   "must be a page number from 1 up"});
  cases.push_back({"--insert -1",
                   {"encode", page, book, "--insert", "-1"},
                   2,
                   "--insert",
                   "must be a page number from 1 up"});
  cases.push_back({"-j 0",
                   {"decode", "-o", path("d"), book, "-j", "0"},
                   2,
                   "--jobs",
                   "must be 1 or more"});
  const std::string kCommands =
      "; commands: info, decode, encode, delete, repair";
  cases.push_back({"unknown command",
                   {"frobnicate"},
                   2,
                   "unknown command 'frobnicate'",
                   kCommands});
  cases.push_back(
      {"help of no command", {"help", "frob"}, 2, "unknown command", ""});
  cases.push_back({"no command", {}, 2, "no command given", kCommands});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    expectOneLine(runTool(c.args), c);
  }
  EXPECT_FALSE(fileExists(path("o.png")));
}

TEST_F(Messages, HelpIsACommandToo) {
  struct {
    std::vector<std::string> args;
    std::string words;
  } cases[] = {
      {{"help"}, "Run \"ilbmtool COMMAND --help\""},
      {{"help", "delete"}, "Removes page N of a multi-page (CAT) file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args.back());
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(c.words), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// The filter seeks, so a pipe given by name is read into a file first.
TEST_F(Messages, PipesGivenByNameAreRead) {
  std::string picture = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct {
    std::string label, shell;
    std::vector<std::string> args;
  } cases[] = {
      {"process substitution",
       "exec \"$0\" \"$@\" <(cat '" + picture + "')",
       {"info"}},
      {"FIFO",
       "cat '" + picture + "' > '" + fifo + "' & exec \"$0\" \"$@\"",
       {"info", fifo}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    ToolLaunch launch;
    launch.wrapper = {"/bin/bash", "-c", c.shell};
    ToolRun run = runTool(launch, c.args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("page 1 of 1: 6 x 4"), std::string::npos) << run.out;
  }
}

}  // namespace
