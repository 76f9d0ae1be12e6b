// Multi-page files edited through the command line: append, insert,
// replace, delete, and info of every page.
#include <regex>

#include "tool_fixture.h"

namespace {

class CatEdit : public ToolTest {
 protected:
  // The widths of the pages of `file`, in page order, from `info`.
  std::vector<int> widths(const std::string &file) {
    std::string text = ok({"info", file});
    std::vector<int> found;
    std::regex line(R"(page (\d+) of (\d+): (\d+) x)");
    for (std::sregex_iterator it(text.begin(), text.end(), line), end;
         it != end; ++it)
      found.push_back(std::stoi((*it)[3]) - 10);
    return found;
  }

  std::string book() { return path("book.iff"); }
};

TEST_F(CatEdit, PagesGoWhereTheyAreAsked) {
  ok({"encode", pagePng(1), book(), "--cat"});
  ok({"encode", pagePng(2), book(), "--cat", "--append"});
  ok({"encode", pagePng(3), book(), "--cat"});
  EXPECT_EQ(widths(book()), (std::vector<int>{1, 2, 3}));
  EXPECT_NE(ok({"info", book(), "--page", "2"}).find("page 2 of 3"),
            std::string::npos);

  ok({"encode", pagePng(4), book(), "--insert", "2"});
  EXPECT_EQ(widths(book()), (std::vector<int>{1, 4, 2, 3}));
  ok({"encode", pagePng(5), book(), "--replace", "3", "--raw"});
  EXPECT_EQ(widths(book()), (std::vector<int>{1, 4, 5, 3}));
  ok({"delete", book(), "--page", "1"});
  EXPECT_EQ(widths(book()), (std::vector<int>{4, 5, 3}));

  std::string text = ok({"info", book(), "--json"});
  EXPECT_NE(text.find("\"pageCount\": 3"), std::string::npos);
  EXPECT_NE(text.find("\"formatCode\": 112"), std::string::npos);
  EXPECT_NE(text.find("\"compression\": \"No Compression\""),
            std::string::npos);

  ok({"decode", book(), path("page.png"), "--all-pages"});
  for (int page = 1; page <= 3; ++page)
    EXPECT_TRUE(fileExists(path("page-" + std::to_string(page) + ".png")));
  EXPECT_EQ(readPng(path("page-2.png")).samples,
            readPng(path("p5.png")).samples);
}

TEST_F(CatEdit, RefusedEditsLeaveTheFileAlone) {
  threePageBook(book());
  ok({"encode", pagePng(4), path("single.iff")});
  ok({"encode", pagePng(4), path("one.iff"), "--cat"});
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string message;
  } cases[] = {
      {{"encode", pagePng(4), book(), "--replace", "9"},
       book(),
       "page 9 does not exist: the file has 3 pages"},
      {{"encode", pagePng(4), book(), "--insert", "5"},
       book(),
       "has 3 pages; a page can be inserted as page 1 to 4, not 5"},
      {{"delete", book(), "--page", "4"},
       book(),
       "page 4 does not exist: the file has 3 pages"},
      {{"encode", pagePng(5), path("single.iff"), "--cat"},
       path("single.iff"),
       "holds a single picture"},
      {{"delete", path("single.iff"), "--page", "1"},
       path("single.iff"),
       "holds a single picture"},
      {{"delete", path("one.iff"), "--page", "1"},
       path("one.iff"),
       "cannot delete the only page"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    Bytes before = readFileBytes(c.file);
    ToolRun run = runTool(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(readFileBytes(c.file), before);
  }
}

}  // namespace
