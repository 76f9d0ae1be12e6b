#include "hostside/iff/unfinished_edit.h"

#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/bounded_file.h"

bool markedUnfinished(const uint8_t header[12]) {
  return std::memcmp(header, "CAT ", 4) == 0 &&
         std::memcmp(header + 8, kUnfinishedType, 4) == 0;
}

std::string unfinishedEditText() {
  return "an in-place edit of this file was stopped before it finished "
         "(its pages may be half moved or out of order)";
}

void refuseUnfinishedEdit(const std::string &path) {
  uint8_t header[12];
  try {
    BoundedFile file(path);
    if (file.size() < sizeof header) return;
    file.read(0, header, sizeof header);
  } catch (const HostError &) {
    return;
  }
  if (markedUnfinished(header))
    throw HostError(unfinishedEditText(), ErrorKind::Damaged);
}
