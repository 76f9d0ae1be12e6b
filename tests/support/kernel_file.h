// A picture written to a temporary file and opened read-only through the
// kernel, closed again at the end of the scope.
#ifndef ILBM_TESTS_SUPPORT_KERNEL_FILE_H
#define ILBM_TESTS_SUPPORT_KERNEL_FILE_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_dir.h"

class KernelFile {
 public:
  explicit KernelFile(const std::vector<uint8_t> &bytes);
  ~KernelFile();
  KernelFile(const KernelFile &) = delete;
  KernelFile &operator=(const KernelFile &) = delete;

  int32_t handle() const { return handle_; }
  const std::string &path() const { return path_; }
  int32_t position() const;

 private:
  TempDir dir_;
  std::string path_;
  int32_t handle_;
};

#endif
