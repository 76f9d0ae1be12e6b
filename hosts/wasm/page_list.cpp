// The pages of a file as JSON, in the words `ilbmtool info --json` uses
// (hostside/pages/page_json.h); the names are the module's own, so no "file".
#include "wasm/page_list.h"

#include <vector>

#include "hostside/pages/page_json.h"
#include "hostside/pages/page_listing.h"

std::string describeEveryPage(const std::string &path) {
  std::vector<std::string> objects;
  IffFile file(path);
  for (const DescribedPage &page : describeAllPages(file))
    objects.push_back(pageJson(page, std::nullopt, false));
  return jsonArray(objects);
}
