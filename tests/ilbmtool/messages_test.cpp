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
  const std::string kIlbmOnly = "; only ILBM pictures are read";
  // PBM, ACBM, RGBN, RGB8 and DEEP pictures are read by the hosts' own
  // reader, but not in a CAT file.
  const std::string kTruncated = "the picture data is truncated";
  struct Kind {
    std::string type, words, loneWords;
  } kinds[] = {
      {"PBM ", "a PBM picture: chunky pixels", kTruncated},
      {"ACBM", "an ACBM picture", kTruncated},
      {"RGBN", "an RGBN picture",
       "compression type 0 is not supported for RGBN pictures"},
      {"RGB8", "an RGB8 picture",
       "compression type 0 is not supported for RGB8 pictures"},
      {"DEEP", "a DEEP picture", "the DEEP picture has no DGBL chunk"},
      // Not a picture at all: an IFF sound, whole.
      {"8SVX", "an IFF \"8SVX\" file, not a picture", ""},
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
      bool lone = file == path(name) && !k.loneWords.empty();
      cases.push_back({"info " + file,
                       {"info", file},
                       1,
                       file,
                       lone ? k.loneWords : k.words});
      cases.push_back({"decode " + file,
                       {"decode", file, path("o.png")},
                       1,
                       file,
                       lone ? k.loneWords : kIlbmOnly});
    }
  }
  std::string packed2 = path("packed2.iff");
  writeFileBytes(packed2,
                 ilbmPicture(BmhdFields{16, 2, 1, 0, 2},
                             cmap({0, 0, 0, 255, 255, 255}), {0, 0, 0, 0}));
  // Vertical run-length coding, without the VDAT chunks it needs.
  const std::string kType2 = "0 of 1 planes decoded from VDAT chunks";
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
                   "page 9 does not exist: the file has 3 pages"});
  cases.push_back({"insert",
                   {"encode", page, book, "--insert", "9"},
                   1,
                   book,
                   "has 3 pages; a page can be inserted as page 1 to 4"});
  cases.push_back({"delete",
                   {"delete", book, "--page", "9"},
                   1,
                   book,
                   "page 9 does not exist: the file has 3 pages"});
  // A note, not a failure: page 1 of a multi-page file, when no page was
  // asked for.
  cases.push_back({"page 1 of 3",
                   {"decode", book, path("page.png")},
                   0,
                   book,
                   ": page 1 of 3 (--all-pages for all)"});
  std::string folder = path("folder");
  std::filesystem::create_directory(folder);
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{{"info", folder},
                                             {"decode", folder, path("o.png")},
                                             {"encode", folder, path("o.iff")},
                                             {"delete", folder, "--page", "1"},
                                             {"repair", folder}})
    cases.push_back({args[0] + " a folder", args, 1, folder,
                     ": cannot read it: a folder, not a file"});
  // A folder where an output goes.
  for (const std::vector<std::string> &args :
       std::vector<std::vector<std::string>>{
           {"encode", page, folder},
           {"encode", page, folder, "--cat"},
           {"decode", book, folder, "--format", "png"}})
    cases.push_back({args[0] + " into a folder", args, 1, folder,
                     ": cannot replace it: a folder, not a file"});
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
  // A page asked for, or every page: nothing to say.
  for (const char *choice : {"--page", "--all-pages"}) {
    SCOPED_TRACE(choice);
    std::vector<std::string> args{"decode", book, path("asked.png"), choice};
    if (args.back() == "--page") args.push_back("1");
    ToolRun run = runTool(args);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
  }
  // In a batch the note goes into the progress line.
  ToolRun batch = runTool({"decode", "-o", path("pages"), book});
  EXPECT_NE(batch.err.find("decoded " + book + " -> " + path("pages/book.png") +
                           " (page 1 of 3)\n"),
            std::string::npos)
      << batch.err;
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

// The filter seeks, so the user's own pipe given by name (bash's <(...)) is
// read into a file first, as standard input is.
TEST_F(Messages, PipesGivenByNameAreRead) {
  std::string picture = encodedPng("pic", palettePicture(6, 4, 4, 2));
  ToolLaunch launch;
  launch.wrapper = {"/bin/bash", "-c",
                    "exec \"$0\" \"$@\" <(cat '" + picture + "')"};
  ToolRun run = runTool(launch, {"info"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("page 1 of 1: 6 x 4"), std::string::npos) << run.out;
}

// A FIFO or a device among the inputs is refused at once, with the reason:
// opening a FIFO in a folder would wait for a writer that may never come
// (another user's, in /tmp), and hang the tool; a batch goes on with the
// other inputs. A FIFO given as standard input is read.
TEST_F(Messages, FifosAndDevicesAmongTheInputsAreRefusedAtOnce) {
  std::string picture = encodedPng("pic", palettePicture(6, 4, 4, 2));
  std::string fifo = path("fifo"), png = path("pic.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  const std::string kFifo = "a FIFO (named pipe)";
  struct Case {
    std::vector<std::string> args;
    std::string input, kind;
  } cases[] = {
      {{"info", fifo}, fifo, kFifo},
      {{"info", "--json", fifo}, fifo, kFifo},
      {{"decode", fifo, path("out.png")}, fifo, kFifo},
      {{"encode", fifo, path("out.iff")}, fifo, kFifo},
      {{"decode", "-o", path("out"), "-q", fifo, picture}, fifo, kFifo},
      {{"encode", "-o", path("out"), "-q", png, fifo}, fifo, kFifo},
      {{"repair", "--dry-run", fifo}, fifo, kFifo},
      {{"info", "/dev/zero"}, "/dev/zero", "a character device"},
  };
  ToolLaunch launch;
  launch.wrapper = {"/usr/bin/timeout", "20"};  // a hang fails, as 124
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    ToolRun run = runTool(launch, c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(
        run.err.find("ilbmtool: " + c.input + ": cannot read it: " + c.kind +
                     ", not a regular file (give a stream as standard "
                     "input, '-')\n"),
        std::string::npos)
        << run.err;
  }
  EXPECT_TRUE(fileExists(path("out/pic.png")));
  EXPECT_TRUE(fileExists(path("out/pic.iff")));
  launch.wrapper = {"/bin/bash", "-c",
                    "cat '" + picture + "' > '" + fifo +
                        "' & exec \"$0\" \"$@\" < '" + fifo + "'"};
  ToolRun run = runTool(launch, {"info", "-"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("page 1 of 1: 6 x 4"), std::string::npos) << run.out;
}

// Standard input is kept in a temporary file for the filter, which opens
// files of at most 2 GiB - 1 bytes: the tool stops reading at the first
// byte past that, and leaves nothing behind. (Some 2 GiB go through the
// pipe: a few seconds.)
TEST_F(Messages, StandardInputPastTheLargestFileIsNotReadOn) {
  constexpr long kMiB = 1 << 20;
  constexpr long kOffered = 2048 + 64;  // MiB: 2 GiB and 64 MiB more
  std::string tmp = path("tmp"), stats = path("dd.txt");
  std::filesystem::create_directory(tmp);
  ToolLaunch launch{"", {"TMPDIR=" + tmp}};
  // dd writes on past a closed pipe with SIGPIPE ignored, and says how much
  // went in.
  launch.wrapper = {
      "/bin/bash", "-c",
      "trap '' PIPE; dd if=/dev/zero bs=1M count=" + std::to_string(kOffered) +
          " 2>'" + stats + "' | \"$0\" \"$@\""};
  ToolRun run = runTool(launch, {"info", "-"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "ilbmtool: -: larger than 2 GiB, more than the filter opens "
            "(read no further)\n");
  Bytes ddSaid = readFileBytes(stats);
  std::string said(ddSaid.begin(), ddSaid.end());
  size_t at = said.rfind(" bytes");
  ASSERT_NE(at, std::string::npos) << said;
  size_t from = said.rfind('\n', at);
  long written =
      std::stol(said.substr(from == std::string::npos ? 0 : from + 1));
  EXPECT_GT(written, 2047 * kMiB);
  // What the pipe and the reads in flight hold besides.
  EXPECT_LT(written, 2048 * kMiB + 8 * kMiB) << said;
  EXPECT_TRUE(filesIn(tmp).empty());
}

}  // namespace
