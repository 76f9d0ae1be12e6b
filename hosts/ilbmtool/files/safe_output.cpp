// Temporary files and the few file operations the tool needs beyond the
// kernel's handles.
#include "ilbmtool/files/safe_output.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "hostside/error/host_error.h"
#include "hostside/iff/descriptor.h"
#include "hostside/iff/file_limit.h"
#include "ilbmtool/files/descriptor_path.h"
#include "ilbmtool/files/file_sync.h"
#include "ilbmtool/files/interrupt_cleanup.h"

namespace fs = std::filesystem;

namespace {

// 64 fresh random bits for every name tried, as 16 hex digits: another
// user who sees one temporary name cannot tell the next (a seed and a
// counter would let them take every name ahead of a batch).
std::string randomSuffix() {
  uint64_t bits = 0;
  for (size_t got = 0; got < sizeof bits;) {
    ssize_t n =
        getrandom(reinterpret_cast<char *>(&bits) + got, sizeof bits - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw HostError("cannot draw a temporary name: " + systemReason(errno));
    got += static_cast<size_t>(n);
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx",
                static_cast<unsigned long long>(bits));
  return hex;
}

std::string systemMessage() { return strerror(errno); }

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

constexpr char kNamesAnother[] =
    "cannot replace it: the name now names another file or link than when "
    "the tool began; left as it is";

// The longest file name the folder `dir` takes (NAME_MAX where it does not
// say).
size_t longestName(const fs::path &dir) {
  long longest = pathconf(dir.empty() ? "." : dir.c_str(), _PC_NAME_MAX);
  return longest > 0 ? static_cast<size_t>(longest) : NAME_MAX;
}

// ".NAME.R.tmp", with NAME cut short (never inside a UTF-8 character) where
// the whole would be longer than the folder takes.
std::string temporaryName(const std::string &name, size_t longest) {
  std::string suffix = "." + randomSuffix() + ".tmp";
  size_t room = longest > suffix.size() + 1 ? longest - suffix.size() - 1 : 0;
  size_t keep = std::min(name.size(), room);
  while (keep > 0 && keep < name.size() &&
         (static_cast<unsigned char>(name[keep]) & 0xc0) == 0x80)
    --keep;
  return "." + name.substr(0, keep) + suffix;
}

// A failed write to `to`, said of `toName` when it is an output the user
// named (a temporary file has none).
HostError writeError(const std::string &toName) {
  if (toName.empty()) return HostError("cannot write: " + systemMessage());
  return HostError::about(toName, "writing it failed: " + systemReason(errno));
}

// Copies at most `limit` bytes; a stream that holds more is refused once
// the first byte past them has been read, and not read on.
void copyStream(FILE *from, FILE *to, uint64_t limit = UINT64_MAX - 1,
                const std::string &toName = "") {
  std::vector<char> buffer(1 << 16);
  uint64_t copied = 0;
  for (;;) {
    // Up to one byte past the limit, which tells that the stream holds more.
    uint64_t room = limit - copied + 1;
    size_t n = std::fread(
        buffer.data(), 1,
        static_cast<size_t>(std::min<uint64_t>(buffer.size(), room)), from);
    if (n == 0) break;
    copied += n;
    if (copied > limit) throw HostError(kPastFilterFileText);
    if (std::fwrite(buffer.data(), 1, n, to) != n) throw writeError(toName);
  }
  if (std::ferror(from)) throw HostError("cannot read: " + systemMessage());
}

// Why no file can be created in `dir`, about `target` when there is one.
HostError creationError(const std::string &target, const fs::path &dir) {
  std::string reason = errno == ENOENT ? "no such folder" : systemReason(errno);
  std::string where = dir.empty() ? std::string(".") : dir.string();
  std::string message = "cannot create a file in " + where + ": " + reason;
  return target.empty() ? HostError(message)
                        : HostError::about(target, message);
}

}  // namespace

TempFile::TempFile(const std::string &target, Contents contents)
    : contents_(contents), target_(target) {
  fs::path dir = target.empty() ? fs::temp_directory_path()
                                : fs::path(target).parent_path();
  std::string name =
      target.empty() ? "ilbmtool" : fs::path(target).filename().string();
  oldExists_ = !target.empty() && lstat(target.c_str(), &old_.info) == 0;
  // A new output gets the usual permissions at once (it keeps nothing of
  // another user's file); a copy of an existing file, new contents for a
  // file of ours (whose bits it takes at the end) and a temporary input stay
  // private until commitTo().
  bool keepsOld = oldExists_ && (contents == Contents::EditedCopy ||
                                 old_.info.st_uid == geteuid());
  if (keepsOld && contents == Contents::New && S_ISREG(old_.info.st_mode))
    readOwnAttributes(target);
  mode_t mode = target.empty() || keepsOld ? 0600 : 0666;
  size_t longest = longestName(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = dir / temporaryName(name, longest);
    // O_EXCL: fails when the name exists, so no other file is taken over.
    RemovableFile file = createRemovedOnInterrupt(candidate.string(), mode);
    if (file.fd >= 0) {
      fd_ = file.fd;
      cleanupSlot_ = file.slot;
      name_ = candidate.string();
      path_ = pathOfDescriptor(fd_, name_);
      return;
    }
    if (errno != EEXIST) throw creationError(target, dir);
  }
  throw HostError("cannot create a temporary file");
}

TempFile::~TempFile() {
  closeStream();
  if (!committed_) unlink(name_.c_str());
  close(fd_);
  forgetOnInterrupt(cleanupSlot_);
}

void TempFile::closeStream() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
}

FILE *TempFile::openStream() {
  closeStream();
  int fd = dup(fd_);
  if (fd < 0 || ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 ||
      !(stream_ = fdopen(fd, "wb"))) {
    if (fd >= 0) close(fd);
    throw HostError("cannot write: " + systemMessage());
  }
  // Picture rows are often larger than stdio's default buffer: gather them
  // into fewer, larger writes. (glibc ignores the size without a buffer.)
  if (!buffer_) buffer_ = std::make_unique<char[]>(kStreamBuffer);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kStreamBuffer);
  return stream_;
}

void TempFile::readOwnAttributes(const std::string &target) {
  Descriptor file(target,
                  O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd() < 0)
    throw HostError::about(
        target,
        "cannot read its attributes, to keep them: " + systemReason(errno));
  FileAttributes read = attributesOf(file.fd(), target);
  if (!sameFile(read.info, old_.info))
    throw HostError::about(target, kNamesAnother);
  old_ = read;
}

void TempFile::copiedFrom(const FileAttributes &read) {
  if (!oldExists_ || !sameFile(read.info, old_.info))
    throw HostError::about(target_, kNamesAnother);
  old_ = read;
}

void TempFile::checkStillNamesOld(const std::string &target) const {
  struct stat now;
  if (lstat(target.c_str(), &now) != 0) return;  // gone: nothing is lost
  if (!oldExists_ || !sameFile(now, old_.info))
    throw HostError::about(target, kNamesAnother);
}

void TempFile::commitTo(const std::string &target) {
  if (stream_) {
    bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
    ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok)
      throw HostError::about(target,
                             "writing it failed: " + systemReason(errno));
  }
  if (oldExists_)
    keepAttributesOf(fd_, old_, contents_ == Contents::EditedCopy, target);
  syncBeforeRename(fd_, target);
  // Last, right before the rename: a name swapped for another file or a
  // link since the output began is left alone.
  checkStillNamesOld(target);
  if (renameFinishedOutput(name_, target, cleanupSlot_) != 0)
    throw HostError::about(target, "cannot replace it: " + systemMessage());
  committed_ = true;
  cleanupSlot_ = -1;  // freed by the rename, perhaps another file's by now
  syncFolderOf(target);
}

void copyStdinTo(TempFile &file) {
  FILE *out = file.openStream();
  copyStream(stdin, out, kLargestFilterFile);
  if (std::fflush(out) != 0)
    throw HostError("cannot write: " + systemMessage());
}

void bufferStdout() {
  // Static storage: stdio may still flush it after every destructor ran.
  static char buffer[1 << 20];
  static std::once_flag once;
  std::call_once(once,
                 [] { std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer); });
}

void copyNamedTo(const std::string &name, TempFile &file) {
  FILE *in = std::fopen(name.c_str(), "rb");
  if (!in) throw HostError("cannot open: " + systemMessage());
  try {
    FILE *out = file.openStream();
    copyStream(in, out, kLargestFilterFile);
    if (std::fflush(out) != 0)
      throw HostError("cannot write a temporary file: " + systemMessage());
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
}

void copyToStdout(const std::string &path) {
  FILE *in = std::fopen(path.c_str(), "rb");
  if (!in) throw HostError("cannot read: " + systemMessage());
  try {
    copyStream(in, stdout, UINT64_MAX - 1, kStandardOutput);
  } catch (...) {
    std::fclose(in);
    throw;
  }
  std::fclose(in);
  if (std::fflush(stdout) != 0) throw writeError(kStandardOutput);
}

int64_t fileLength(const std::string &path) {
  std::error_code error;
  auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

bool stderrIsTerminal() { return isatty(fileno(stderr)) != 0; }
