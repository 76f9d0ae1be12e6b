// Writing through the filter: one picture through fltSave, pulling rows on
// demand, and a page removed through fltDeletePage.
#ifndef HOSTSIDE_SAVE_PICTURE_H
#define HOSTSIDE_SAVE_PICTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostside/pixels/picture.h"

// What a picture is written as: its depth, palette and the rows to write.
struct EncodePlan {
  int32_t depth = 0;         // 1 to 8, or 24
  std::vector<Rgb> palette;  // depth up to 8: exactly 2^depth colours
  // depth up to 8: Indexed or Gray rows whose values index `palette`;
  // depth 24: Rgb8 rows.
  std::unique_ptr<RowSource> rows;
  // Sources that `rows` reads from and that must live as long.
  std::vector<std::unique_ptr<RowSource>> keep;
};

struct SaveTarget {
  std::string path;
  int32_t formatCode = 0;  // FMT_ILBM_*
  int32_t pageFlags = 0;   // SAVE_INSERT_PAGE or SAVE_REPLACE_PAGE
  int32_t pageNumber = 1;  // the page to insert at or replace
  std::string name = {};   // the file as the user named it, for messages
  // Read and convert the rows on a second thread, ahead of the filter.
  bool rowsAhead = false;
};

// Saves the rows of `plan` to `target`; throws HostError on failure.
void savePicture(const SaveTarget &target, EncodePlan &plan);

// Removes page `page` of the CAT file at `path`, which has `pageCount`
// pages, and reads the file back; throws HostError on failure.
void removePage(const std::string &path, int32_t page, int32_t pageCount);

#endif
