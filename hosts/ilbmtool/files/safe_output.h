// Outputs that appear whole or not at all, and the temporary files behind
// standard input and output.
#ifndef ILBMTOOL_FILES_SAFE_OUTPUT_H
#define ILBMTOOL_FILES_SAFE_OUTPUT_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ilbmtool/files/file_attributes.h"

// A new, empty, uniquely named file (".NAME.R.tmp", R 16 random hex digits
// drawn afresh for every name tried, NAME cut short where the whole would be
// too long for the folder), removed when the object goes unless it
// was renamed by commitTo(), and removed on SIGINT or SIGTERM
// (interrupt_cleanup.h).
class TempFile {
 public:
  // What the file is to the target it replaces (file_attributes.h,
  // keepAttributesOf()).
  enum class Contents {
    New,         // new contents: the file stays the writer's
    EditedCopy,  // the target's own contents, copied (copiedFrom()), edited
  };

  // Created beside `target` (same directory, so a rename is atomic), or in
  // the system's temporary directory when `target` is empty. Only its owner
  // may read it until commitTo() gives it its final permissions, unless it
  // is new contents for a name that holds no file of the writer's: then it
  // has a new file's permissions at once. The file `target` names now is
  // the one commitTo() may replace.
  explicit TempFile(const std::string &target = "",
                    Contents contents = Contents::New);
  ~TempFile();
  TempFile(const TempFile &) = delete;
  TempFile &operator=(const TempFile &) = delete;

  // The name to open the file by. Where the system has /proc it is
  // /proc/self/fd/N, which reaches this file even once an interrupt removed
  // its name, and so never creates that name again (the filter opens its
  // outputs with O_CREAT).
  const std::string &path() const { return path_; }
  // The file, emptied and opened for writing (closed by commitTo() or at
  // the end).
  FILE *openStream();
  // For an edited copy: `read` are the attributes of the descriptor the
  // target's contents were read from. Throws HostError when that is not the
  // file the target named when this file was made.
  void copiedFrom(const FileAttributes &read);
  // Closes the stream, gives the file the attributes it keeps of the file
  // it replaces (taken from the file that was read for an edited copy,
  // never by name at this point), flushes it to the disk, renames it to
  // `target` and flushes the folder: after a power loss `target` is the old
  // file or this one. Throws HostError, and replaces nothing, when `target`
  // names another file than when this file was made (gone is fine).
  void commitTo(const std::string &target);

 private:
  void closeStream();
  void readOwnAttributes(const std::string &target);
  void checkStillNamesOld(const std::string &target) const;

  Contents contents_;
  bool oldExists_ = false;  // the target named a file when this one was made
  // That file (lstat; for new contents over a file of ours, fstat and its
  // extended attributes), then the one read for an edited copy.
  FileAttributes old_;

  static constexpr size_t kStreamBuffer = 1 << 20;
  std::string target_;
  std::string name_;  // its name in the folder
  std::string path_;
  int fd_ = -1;
  int cleanupSlot_ = -1;
  std::unique_ptr<char[]> buffer_;  // outlives stream_
  FILE *stream_ = nullptr;
  bool committed_ = false;
};

// Copies standard input into `file` (for ILBM input that the filter can
// only open by name).
void copyStdinTo(TempFile &file);
// Copies the file `name` into `file`.
void copyNamedTo(const std::string &name, TempFile &file);
// Gives standard output a large buffer; call before anything is written
// to it.
void bufferStdout();
// How messages name standard output ("-" as OUT).
inline constexpr char kStandardOutput[] = "standard output";
// Copies the file at `path` to standard output; a failed write is said of
// kStandardOutput.
void copyToStdout(const std::string &path);
// The file's length, or -1 when it does not exist.
int64_t fileLength(const std::string &path);
// True when standard error is a terminal.
bool stderrIsTerminal();

#endif
