#include "hostside/iff/unfinished_edit.h"

#include <cstring>

#include "hostside/error/host_error.h"
#include "hostside/iff/iff_file.h"

bool markedUnfinished(const uint8_t header[12]) {
  return std::memcmp(header, "CAT ", 4) == 0 &&
         std::memcmp(header + 8, kUnfinishedType, 4) == 0;
}

std::string unfinishedEditText() {
  return "an in-place edit of this file was stopped before it finished "
         "(its pages may be half moved or out of order)";
}

void refuseUnfinishedEdit(const IffFile &file) {
  const IffWalk &walk = file.walk();
  if (walk.headBytes == sizeof walk.head && markedUnfinished(walk.head))
    throw HostError(unfinishedEditText(), ErrorKind::Damaged);
}
