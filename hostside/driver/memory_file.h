// Bytes held in memory under a file name the filter can open.
//
// The filter opens pictures by name, through the kernel, and seeks in them;
// gdk-pixbuf hands a loader bytes, a few at a time, and a listing of pages
// shows the filter one page at a time. A memfd (an anonymous file in
// memory) takes the bytes as they come and is opened again by the kernel
// as "/proc/self/fd/N": nothing reaches a disk, nothing is left behind when
// the process dies, and the kernel needs no change (a named in-memory file
// in the kernel would touch code other hosts share). Without memfds (the
// web module, whose files are all in memory) it is a file of its own in
// /tmp, removed with the object.
#ifndef HOSTSIDE_MEMORY_FILE_H
#define HOSTSIDE_MEMORY_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MemoryFile {
 public:
  MemoryFile();  // throws HostError when the system gives no such file
  ~MemoryFile();
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;

  // Appends `size` bytes; throws HostError past kMaxBytes or on failure.
  void append(const uint8_t *bytes, size_t size);
  // Cuts the file to its first `size` bytes.
  void truncate(uint64_t size);
  // The bytes appended, less those cut.
  uint64_t size() const { return size_; }
  // Every byte in the file now (after the filter wrote it).
  std::vector<uint8_t> contents() const;
  // The name under which the filter opens the file.
  const std::string &path() const { return path_; }

 private:
  int fd_;
  uint64_t size_ = 0;
  std::string path_;
};

#endif
