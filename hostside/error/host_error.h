// The host library's one error: what went wrong (a kind every host maps to
// its own codes) and a sentence fit to show after the file's name. It
// belongs to no program: each host prints or reports it in its own way.
#ifndef HOSTSIDE_ERROR_HOST_ERROR_H
#define HOSTSIDE_ERROR_HOST_ERROR_H

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

// What a failure is about, for hosts that report a code beside the
// sentence (the gdk-pixbuf loader's GError codes). Memory that runs out is
// TooLarge: the picture is more than the host can hold, which is what a
// program that asked for it can act on (a smaller size, a thumbnail).
enum class ErrorKind : uint8_t {
  Failed,       // the system failed (a read, a write, a thread), or a request
                // the file cannot meet (a page it does not have)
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
  static HostError about(const std::string &file, const std::string &message,
                         ErrorKind kind = ErrorKind::Failed) {
    HostError error(message, kind);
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

// `caught` as a HostError to keep and throw again where nothing may unwind
// (the filter's callbacks, a thread): itself when it is one, its sentence
// otherwise, memory that ran out TooLarge.
inline HostError hostErrorOf(const std::exception &caught) {
  if (const auto *error = dynamic_cast<const HostError *>(&caught))
    return *error;
  bool memory = dynamic_cast<const std::bad_alloc *>(&caught) != nullptr;
  return HostError(caught.what(),
                   memory ? ErrorKind::TooLarge : ErrorKind::Failed);
}

// The system's reason for `error` (an errno value), in words that say more
// where the system's own say little.
inline std::string systemReason(int error) {
  if (error == ENOSPC) return "no space left on the device";
  return strerror(error);
}

#endif
