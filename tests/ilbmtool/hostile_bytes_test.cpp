// A file's bytes and the user's names reach the terminal printable: hostile
// chunk ids in refusals and listings, control characters in file names, and
// --json output a strict parser (python3's) accepts.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/hostile_ids.h"
#include "tool_fixture.h"

namespace {

using HostileBytes = ToolTest;

// Each object of the JSON array as one line: its "error", or its chunk ids
// with spaces between; python3 exits 1 when the bytes are not UTF-8 or not
// JSON.
constexpr char kReadJson[] = R"(import json, sys
pages = json.loads(sys.stdin.buffer.read().decode("utf-8"))
for page in pages:
    ids = " ".join(c["id"] for c in page.get("chunks", []))
    sys.stdout.buffer.write((page.get("error") or ids).encode("utf-8") + b"\n")
)";

// What the strict parser read from `json`, or "refused: ..." when it did
// not take it.
std::string readJson(const TempDir &dir, const std::string &json) {
  std::string script = dir.file("read_json.py"), in = dir.file("in.json"),
              out = dir.file("out.txt");
  std::ofstream(script) << kReadJson;
  std::ofstream(in, std::ios::binary) << json;
  std::string command =
      "python3 " + script + " < " + in + " > " + out + " 2>&1";
  int status = std::system(command.c_str());
  std::stringstream read;
  read << std::ifstream(out, std::ios::binary).rdbuf();
  return status == 0 ? read.str() : "refused: " + read.str();
}

TEST_F(HostileBytes, ChunkIdsInRefusalsAreShownPrintable) {
  for (const HostileId &h : hostileIds()) {
    SCOPED_TRACE(h.what);
    std::string file = path("cut.iff");
    writeFileBytes(file, pbmCutAt(h.id));
    std::string line =
        "ilbmtool: " + file + ": " + pbmCutRefusal(h.shown) + "\n";
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"info", file},
          std::vector<std::string>{"decode", file, path("out.png")}}) {
      ToolRun run = runTool(args);
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.err, line);
    }
    ToolRun json = runTool({"info", "--json", file});
    EXPECT_EQ(json.err, line);
    EXPECT_EQ(readJson(dir_, json.out), pbmCutRefusal(h.shown) + "\n");
  }
}

TEST_F(HostileBytes, ChunkIdsInListingsAreShownPrintable) {
  for (const HostileId &h : hostileIds()) {
    SCOPED_TRACE(h.what);
    std::string file = path("listed.iff");
    writeFileBytes(file, ilbmWithChunk(h.id));
    std::string text = ok({"info", "--chunks", file});
    EXPECT_NE(text.find("\n  CMAP 12\n  " + h.shown + " 2\n  BODY 8\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(controlByteIn(text), "");
    std::string json = ok({"info", "--json", "--chunks", file});
    EXPECT_EQ(readJson(dir_, json), "BMHD CMAP " + h.shown + " BODY\n");
  }
}

// The user's own names: UTF-8 kept as it is, control characters and bytes
// that are not UTF-8 escaped on the terminal; in JSON every name parses.
TEST_F(HostileBytes, FileNamesKeepUtf8AndLoseControlCharacters) {
  struct Case {
    std::string name, shown;
  } cases[] = {
      {"caf\xc3\xa9.iff", "caf\xc3\xa9.iff"},
      {"esc\x1b[2J\nname.iff", "esc\\x1b[2J\\x0aname.iff"},
      {"latin\xe9.iff", "latin\\xe9.iff"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.shown);
    writeFileBytes(path(c.name), text("not a picture"));
    ToolRun run = runTool({"info", path(c.name)});
    EXPECT_EQ(run.err,
              "ilbmtool: " + path(c.shown) + ": not an ILBM picture\n");
    ToolRun json = runTool({"info", "--json", path(c.name)});
    EXPECT_EQ(controlByteIn(json.err), "");
    EXPECT_EQ(readJson(dir_, json.out), "not an ILBM picture\n");

    writeFileBytes(path(c.name), ilbmWithChunk("TEXT"));
    std::string line = ok({"info", path(c.name)});
    EXPECT_EQ(line.substr(0, path(c.shown).size() + 2), path(c.shown) + ": ");
  }
}

}  // namespace
