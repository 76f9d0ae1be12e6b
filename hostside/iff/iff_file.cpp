// The file's one walk: its first bytes, then the outer chunk's contents,
// each chunk seen once: for the extent, and as a page's chunk ("FORM") or
// as a page ("CAT "), whose own chunks are walked then.
#include "hostside/iff/iff_file.h"

#include <algorithm>
#include <cerrno>

#include "hostside/error/host_error.h"

namespace {

// Every ILBM "FORM" among a "CAT "'s contents is a page, the pages after it
// its followers.
void addPage(const BoundedFile &file, const IffChunk &chunk, IffWalk &walk) {
  if (!chunk.isGroup("FORM", "ILBM")) return;
  if (!walk.pages.empty()) walk.pages.back().followers = chunk.at;
  walk.pages.push_back(
      {chunk.at, walk.fileBytes,
       readFormChunks(file, chunk.contentsAt(), chunk.shownEnd())});
}

void notePictureType(const IffChunk &chunk, IffWalk &walk) {
  if (walk.pictureType.empty() && chunk.is("FORM"))
    walk.pictureType = chunk.typeText();
}

// The outer group's contents, walked once: a "FORM"'s chunks are its page's
// (whatever its type), a "CAT "'s are pages and other chunks. The chunk the
// walk stops at, past the group's end, is a FORM's cut chunk, or a CAT's
// last page as far as it goes.
//   0 "FORM" size[4] type[4] chunks...   0 "CAT " size[4] type[4] FORMs...
OuterTiling walkContents(const BoundedFile &file, const IffChunk &outer,
                         IffWalk &walk) {
  bool form = outer.is("FORM");
  auto take = [&](const IffChunk &chunk) {
    if (form) {
      takeChunk(file, chunk, walk.form);
    } else {
      notePictureType(chunk, walk);
      addPage(file, chunk, walk);
    }
  };
  OuterTiling tiling;
  tiling.stop = walkChunks(file, outer.contentsAt(), outer.shownEnd(),
                           [&](const IffChunk &chunk) {
                             tiling.see(chunk);
                             take(chunk);
                             return true;
                           });
  walk.contentsStop = tiling.stop.at;
  if (const std::optional<IffChunk> &cut = tiling.stop.cut) {
    tiling.see(*cut);
    walk.contentsStop = cut->at;
    if (form)
      walk.form.cut = cutChunkOf(*cut);
    else
      take(*cut);
  }
  return tiling;
}

void walkFile(const BoundedFile &file, IffWalk &walk) {
  walk.fileBytes = file.size();
  walk.regular = file.regular();
  walk.headBytes = std::min<uint64_t>(file.size(), kGroupHeaderBytes);
  file.read(0, walk.head, static_cast<size_t>(walk.headBytes));
  walk.outer = chunkFromBytes(walk.head, walk.headBytes, 0, file.size());
  const std::optional<IffChunk> &outer = walk.outer;
  OuterTiling tiling;
  if (outer && outer->is("FORM")) {
    walk.pictureType = outer->typeText();
    uint64_t begin = outer->contentsAt();
    walk.form.bytesFromChunks = file.size() - std::min(begin, file.size());
    tiling = walkContents(file, *outer, walk);
    if (outer->isGroup("FORM", "ILBM"))
      walk.pages.push_back({0, file.size(), walk.form});
  } else if (outer && outer->is("CAT ")) {
    tiling = walkContents(file, *outer, walk);
  }
  walk.extent =
      extentOf(file.size(), file.regular(), walk.head, walk.headBytes, tiling);
}

}  // namespace

IffFile::IffFile(const std::string &path, int flags) : path_(path) {
  try {
    file_.emplace(path, flags);
  } catch (const HostError &e) {
    openErrno_ = errno;
    openError_ = e;
    return;
  }
  try {
    walkFile(*file_, walk_);
  } catch (const HostError &e) {
    walkError_ = e;
    walk_ = IffWalk{};
  }
}

const BoundedFile &IffFile::file() const {
  if (!file_) throw *openError_;
  return *file_;
}

void IffFile::checkWalked() const {
  if (!file_) throw *openError_;
  if (walkError_) throw *walkError_;
}

IffExtent measureIff(const IffFile &file) {
  file.checkWalked();
  return file.walk().extent;
}

std::optional<IffExtent> paddedExtent(const IffFile &file) {
  if (!file.walked() || !file.walk().extent.hasBytesAfter())
    return std::nullopt;
  return file.walk().extent;
}

std::string pictureType(const IffFile &file) { return file.walk().pictureType; }

std::string fileMagic(const IffFile &file) {
  const IffWalk &walk = file.walk();
  return std::string(reinterpret_cast<const char *>(walk.head),
                     std::min<uint64_t>(walk.headBytes, 4));
}

std::optional<PageHeader> readPageHeader(const IffFile &file, int32_t page) {
  const std::vector<PageInCat> &pages = file.walk().pages;
  if (pages.empty()) return std::nullopt;
  // Beyond the last, or below the first, is the last, as the filter takes it.
  size_t index = page >= 1 ? static_cast<size_t>(page) - 1 : pages.size();
  return pages[std::min(index, pages.size() - 1)].header;
}

std::vector<PageInCat> readCatPages(const IffFile &file) {
  const IffWalk &walk = file.walk();
  if (!walk.outer || !walk.outer->is("CAT ")) return {};
  return walk.pages;
}
