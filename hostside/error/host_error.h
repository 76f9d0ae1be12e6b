// The host library's one error: what went wrong (a kind every host maps to
// its own codes) and a sentence fit to show after the file's name. It
// belongs to no program: each host prints or reports it in its own way.
#ifndef HOSTSIDE_ERROR_HOST_ERROR_H
#define HOSTSIDE_ERROR_HOST_ERROR_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

// What a failure is about, for hosts that report a code beside the
// sentence (the gdk-pixbuf loader's GError codes, the web module's).
enum class ErrorKind : uint8_t {
  Failed,       // the system failed: a read, a write, memory
  NotIff,       // not an IFF file at all
  Unsupported,  // an IFF file of another kind, or a coding or depth not read
  TooLarge,     // larger than the filter reads or the host holds
  Damaged,      // damaged, truncated or empty
};

// A problem with one file; a batch reports it and goes on with the rest.
class HostError : public std::runtime_error {
 public:
  explicit HostError(const std::string &message,
                     ErrorKind kind = ErrorKind::Failed)
      : std::runtime_error(message), kind_(kind) {}

  // A problem of `file`, which is not the one being converted (the
  // multi-page file a page goes into, an output being written).
  static HostError about(const std::string &file, const std::string &message) {
    HostError error(message);
    error.file_ = file;
    return error;
  }

  // The file at fault, or "" for the one being converted.
  const std::string &file() const { return file_; }
  ErrorKind kind() const { return kind_; }

 private:
  std::string file_;
  ErrorKind kind_;
};

// The system's reason for `error` (an errno value), in words that say more
// where the system's own say little.
inline std::string systemReason(int error) {
  if (error == ENOSPC) return "no space left on the device";
  return strerror(error);
}

#endif
