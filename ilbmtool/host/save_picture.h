// Writing through the filter: one picture through fltSave, pulling rows on
// demand, and a page removed through fltDeletePage.
#ifndef ILBMTOOL_HOST_SAVE_PICTURE_H
#define ILBMTOOL_HOST_SAVE_PICTURE_H

#include <cstdint>
#include <string>

#include "ilbmtool/formats/encode_plan.h"

struct SaveTarget {
  std::string path;
  int32_t formatCode = 0;  // FMT_ILBM_*
  int32_t pageFlags = 0;   // SAVE_INSERT_PAGE or SAVE_REPLACE_PAGE
  int32_t pageNumber = 1;  // the page to insert at or replace
  std::string name = {};   // the file as the user named it, for messages
};

// Saves the rows of `plan` to `target`; throws ToolError on failure.
void savePicture(const SaveTarget &target, EncodePlan &plan);

// Removes page `page` of the CAT file at `path`, which has `pageCount`
// pages, and reads the file back; throws ToolError on failure.
void removePage(const std::string &path, int32_t page, int32_t pageCount);

#endif
