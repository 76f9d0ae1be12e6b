// flock(2), not fcntl(2) locks: a fcntl lock goes when the process closes
// any descriptor of the file, as the filter does with its own; a flock
// lock belongs to this descriptor alone and is held until it is closed.
#include "ilbmtool/files/edited_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "hostside/error/host_error.h"
#include "ilbmtool/files/descriptor_path.h"
#include "ilbmtool/files/interrupt_cleanup.h"
#include "ilbmtool/files/stderr_lines.h"

namespace {

// Each time the name names another file once the lock is held, another
// edit has just renamed its result over it; more than this many in a row
// is not edits taking turns but a name being swapped.
constexpr int kMostReopens = 100;

constexpr char kNamesAnother[] =
    "cannot edit it: the name now names another file or link than when the "
    "tool began; left as it is";

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int flagsFor(EditedFile::Open open) {
  int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  return flags | (open == EditedFile::Open::ToCopy ? O_RDONLY : O_RDWR);
}

}  // namespace

EditedFile::EditedFile(const std::string &name, Open open, bool noWait)
    : name_(name), path_(name) {
  bool said = false;
  for (int attempt = 0; attempt < kMostReopens; ++attempt) {
    fd_ = ::open(name.c_str(), flagsFor(open));
    if (fd_ < 0 && errno == ENOENT && open == Open::ToWriteOrCreate) {
      // Removed again on SIGINT or SIGTERM until the edit keeps it.
      RemovableFile file = createRemovedOnInterrupt(name, 0666);
      fd_ = file.fd;
      cleanupSlot_ = file.slot;
      created_ = fd_ >= 0;
      if (fd_ < 0 && errno == EEXIST) continue;  // another made it first
    }
    if (fd_ < 0 && errno == ENOENT && open == Open::ToCopy) return;
    if (fd_ < 0 && errno == ELOOP) throw HostError::about(name, kNamesAnother);
    if (fd_ < 0)
      throw HostError::about(name, "cannot open it: " + systemReason(errno));
    bool locked = false;
    try {
      locked = lockOpened(noWait, said);
    } catch (...) {
      release();
      throw;
    }
    if (locked) {
      path_ = pathOfDescriptor(fd_, name);
      return;
    }
    if (created_) keep();  // another edit renamed its file over this one
    release();
  }
  throw HostError::about(name, kNamesAnother);
}

EditedFile::~EditedFile() { release(); }

void EditedFile::release() {
  if (fd_ < 0) return;
  forgetOnInterrupt(cleanupSlot_);
  cleanupSlot_ = -1;
  if (created_ && stillNamed()) unlink(name_.c_str());
  created_ = false;
  close(fd_);
  fd_ = -1;
}

void EditedFile::keep() {
  created_ = false;
  forgetOnInterrupt(cleanupSlot_);
  cleanupSlot_ = -1;
}

// True once the lock is held on a regular file the name still names.
bool EditedFile::lockOpened(bool noWait, bool &said) {
  struct stat info;
  if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))
    throw HostError::about(name_, "cannot edit it: not a regular file");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    // A file system without locks: the edit goes on alone, as before them.
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL)
      return stillNamed();
    if (errno != EWOULDBLOCK)
      throw HostError::about(name_, "cannot lock it: " + systemReason(errno));
    if (noWait)
      throw HostError::about(name_,
                             "another edit of it is under way; left as it is");
    if (!said) report(name_, "waiting for another edit of it to finish");
    said = true;
    while (flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR)
        throw HostError::about(name_, "cannot lock it: " + systemReason(errno));
  }
  return stillNamed();
}

bool EditedFile::stillNamed() const {
  struct stat named, own;
  return lstat(name_.c_str(), &named) == 0 && fstat(fd_, &own) == 0 &&
         sameFile(named, own);
}

void EditedFile::checkStillNamed() const {
  if (exists() && !stillNamed()) throw HostError::about(name_, kNamesAnother);
}
