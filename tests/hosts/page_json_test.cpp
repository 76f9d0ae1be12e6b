// The page JSON of `ilbmtool info --json` and of the web page's module are
// one: for the same file, the tool's objects are the module's with the
// name the tool was given first, escaped. Natively only: it runs the tool.
#include <gtest/gtest.h>

#include <string>

#include "support/small_pictures.h"
#include "support/temp_dir.h"
#include "support/tool_runner.h"
#include "wasm/page_api.h"

namespace {

// The module's array with `fileMember` opening every object.
std::string withFileMember(std::string json, const std::string &fileMember) {
  const std::string objectStart = "\n  {";
  for (size_t at = json.find(objectStart); at != std::string::npos;
       at = json.find(objectStart, at + 1))
    json.insert(at + objectStart.size(), "\"file\": " + fileMember + ", ");
  return json;
}

TEST(PageJson, TheToolAndTheModuleDescribeEveryPageAlike) {
  TempDir dir;
  struct Case {
    const char *what;
    std::string name;
    Bytes bytes;
    std::string escapedName;  // as the JSON string holds it, unquoted
  } cases[] = {
      {"single picture", "single.iff", packedPicture(), "single.iff"},
      {"multi-page CAT, a foreign FORM among its pages", "book.iff",
       threePageCat(), "book.iff"},
      {"HAM6", "ham.iff", hamPicture(), "ham.iff"},
      {"24 planes", "deep.iff", deepPicture(), "deep.iff"},
      {"a name with a quote, a backslash, a tab and UTF-8",
       "a \"b\" c\\d\te\xc3\xa9.iff", packedPicture(),
       "a \\\"b\\\" c\\\\d\\u0009e\xc3\xa9.iff"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file(c.name);
    writeFileBytes(path, c.bytes);
    const char *module = ilbm_pages_json(path.c_str());
    ASSERT_NE(module, nullptr) << ilbm_last_error();
    ToolRun tool = runTool({"info", path, "--json"});
    ASSERT_EQ(tool.exitCode, 0) << tool.err;
    std::string fileMember = "\"" + dir.file(c.escapedName) + "\"";
    EXPECT_EQ(tool.out, withFileMember(module, fileMember));
  }
}

}  // namespace
