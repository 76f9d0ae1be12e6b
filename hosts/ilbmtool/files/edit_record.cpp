// The record is one attribute value, written and read whole:
//
//   0 "IEDR"  4 layout (1)  5 kind  6 filterFinishes (0/1)  7 zero
//   8 old "CAT " header (12 bytes)
//  20 old length  28 from  36 removed  44 fromDigest  52 keptDigest
//     (each 8 bytes, big-endian)                        60 end
#include "ilbmtool/files/edit_record.h"

#include <sys/xattr.h>

#include <cstring>

namespace {

constexpr const char *kAttribute = "user.ilbmtool.edit";
constexpr uint8_t kMagic[4] = {'I', 'E', 'D', 'R'};
constexpr uint8_t kLayout = 1;
constexpr size_t kRecordBytes = 60;

void put64(uint8_t *at, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    at[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

uint64_t get64(const uint8_t *at) {
  uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | at[i];
  return value;
}

}  // namespace

bool storeEditRecord(int fd, const EditRecord &record) {
  uint8_t bytes[kRecordBytes] = {};
  std::memcpy(bytes, kMagic, 4);
  bytes[4] = kLayout;
  bytes[5] = static_cast<uint8_t>(record.kind);
  bytes[6] = record.filterFinishes ? 1 : 0;
  std::memcpy(bytes + 8, record.oldHeader, 12);
  put64(bytes + 20, record.oldLength);
  put64(bytes + 28, record.from);
  put64(bytes + 36, record.removed);
  put64(bytes + 44, record.fromDigest);
  put64(bytes + 52, record.keptDigest);
  dropEditRecord(fd);
  return fsetxattr(fd, kAttribute, bytes, sizeof bytes, 0) == 0;
}

std::optional<EditRecord> loadEditRecord(int fd) {
  uint8_t bytes[kRecordBytes + 1];
  ssize_t n = fgetxattr(fd, kAttribute, bytes, sizeof bytes);
  if (n != static_cast<ssize_t>(kRecordBytes) ||
      std::memcmp(bytes, kMagic, 4) != 0 || bytes[4] != kLayout ||
      bytes[5] < static_cast<uint8_t>(PageEdit::Append) ||
      bytes[5] > static_cast<uint8_t>(PageEdit::Delete) || bytes[6] > 1)
    return std::nullopt;
  EditRecord record;
  record.kind = static_cast<PageEdit>(bytes[5]);
  record.filterFinishes = bytes[6] == 1;
  std::memcpy(record.oldHeader, bytes + 8, 12);
  record.oldLength = get64(bytes + 20);
  record.from = get64(bytes + 28);
  record.removed = get64(bytes + 36);
  record.fromDigest = get64(bytes + 44);
  record.keptDigest = get64(bytes + 52);
  return record;
}

void dropEditRecord(int fd) { fremovexattr(fd, kAttribute); }
