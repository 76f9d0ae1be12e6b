// A file opened once and walked once per command: what the walk found (the
// outer group, its pages with their header chunks, the extent) is a record
// every reader of the command takes, instead of the file's name. The
// filter still opens the file by name, through the kernel.
#ifndef HOSTSIDE_IFF_FILE_H
#define HOSTSIDE_IFF_FILE_H

#include <fcntl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "format/chunk_header.h"
#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_reader.h"
#include "hostside/iff/page_header.h"

// What one walk of a file found.
struct IffWalk {
  uint64_t fileBytes = 0;
  bool regular = false;
  uint8_t head[kGroupHeaderBytes] = {};  // the file's first bytes
  uint64_t headBytes = 0;
  std::optional<IffChunk> outer;  // the chunk the file starts with
  // A "FORM" file's chunks, whatever its type.
  PageHeader form;
  // Its ILBM pages: a "FORM" ILBM file's one, or every "FORM" ILBM inside a
  // "CAT ", in order; a page cut short by the end of the CAT or of the file
  // is the last, as far as it goes.
  std::vector<PageInCat> pages;
  // Where the walk of the outer chunk's contents stopped: its end, or a
  // chunk that reaches past it.
  uint64_t contentsStop = 0;
  // The type of a "FORM" file, or of the first "FORM" inside a "CAT ".
  std::string pictureType;
  IffExtent extent;
};

class IffFile {
 public:
  // Opens the file at `path` (with `flags`, O_RDONLY unless the caller
  // writes through it too) and walks it. A file that cannot be opened or
  // read is recorded, not thrown: each reader says what it says of one.
  explicit IffFile(const std::string &path, int flags = O_RDONLY);
  IffFile(const IffFile &) = delete;
  IffFile &operator=(const IffFile &) = delete;

  const std::string &path() const { return path_; }
  bool opened() const { return file_.has_value(); }
  // The open file; throws the HostError of the open ("cannot open:
  // REASON") when it is not.
  const BoundedFile &file() const;
  // errno of the failed open, 0 when it opened.
  int openErrno() const { return openErrno_; }
  const IffWalk &walk() const { return walk_; }
  // False when the file could not be opened or changed while it was walked.
  bool walked() const { return opened() && !walkError_; }
  // Throws HostError when the file could not be opened or walked.
  void checkWalked() const;

 private:
  std::string path_;
  std::optional<BoundedFile> file_;
  int openErrno_ = 0;
  std::optional<HostError> openError_;
  std::optional<HostError> walkError_;
  IffWalk walk_;
};

// Where the IFF structure ends (iff_extent.h); throws HostError when the
// file could not be opened or read.
IffExtent measureIff(const IffFile &file);

// A whole "FORM" or "CAT " file followed by bytes (padding a transfer
// added), which every host cuts before the filter reads the file: its
// extent. Nothing for any other file, whose faults the filter reports.
std::optional<IffExtent> paddedExtent(const IffFile &file);

// The type of a "FORM" file ("ILBM", "PBM ", ...), or of the first "FORM"
// inside a "CAT " file; "" when there is none or the file cannot be read.
std::string pictureType(const IffFile &file);

// The first four bytes of the file (fewer for a shorter one), "" when it
// cannot be read.
std::string fileMagic(const IffFile &file);

// The header of page `page` (1-based; beyond the last is the last, as for
// the filter), or nothing when the file holds no ILBM page.
std::optional<PageHeader> readPageHeader(const IffFile &file, int32_t page);

// Every ILBM page of a "CAT " file; none when the file is no CAT.
std::vector<PageInCat> readCatPages(const IffFile &file);

#endif
