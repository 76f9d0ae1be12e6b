// The file an edit works on, opened once and locked for the whole edit.
// Every later open of it, the tool's and the filter's, goes through the
// descriptor's own name (descriptor_path.h), so a name swapped meanwhile for
// another file or a link is never followed; and two edits of one file, by
// this tool or by any program that takes flock(2)'s lock on it (flock(1)),
// are made one after the other.
#ifndef ILBMTOOL_FILES_EDITED_FILE_H
#define ILBMTOOL_FILES_EDITED_FILE_H

#include <string>

class EditedFile {
 public:
  enum class Open {
    ToCopy,           // read for an edit on a copy; may name no file
    ToWrite,          // written in place; must name a file
    ToWriteOrCreate,  // written in place; created (empty) when missing
  };

  // Opens `name` (replaceableTarget() of the target: no link of its own)
  // and takes its exclusive lock. While another holds the lock the tool says
  // "NAME: waiting for another edit of it to finish" and waits, or with
  // `noWait` throws HostError at once. Once locked, a name that no longer
  // names the file (another edit renamed its result over it) is opened and
  // locked again. Throws HostError when the file cannot be opened, is not a
  // regular file, or is a link.
  EditedFile(const std::string &name, Open open, bool noWait);
  ~EditedFile();
  EditedFile(const EditedFile &) = delete;
  EditedFile &operator=(const EditedFile &) = delete;

  bool exists() const { return fd_ >= 0; }
  // True when this object created the file: it is removed when the object
  // goes, and on SIGINT or SIGTERM (interrupt_cleanup.h), unless keep() was
  // called.
  bool created() const { return created_; }
  void keep();
  // The name as given, for messages and the final rename.
  const std::string &name() const { return name_; }
  // The name to open the file by (the name as given when it names none).
  const std::string &path() const { return path_; }
  int fd() const { return fd_; }
  // Throws HostError ("cannot edit it: the name now names another file or
  // link ...") when the name no longer names this file.
  void checkStillNamed() const;

 private:
  bool lockOpened(bool noWait, bool &said);
  // Closes the file, removing it first when created_; unlocks it.
  void release();
  bool stillNamed() const;

  std::string name_;
  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  int cleanupSlot_ = -1;
};

#endif
