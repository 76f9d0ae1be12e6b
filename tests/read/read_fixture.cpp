#include "read_fixture.h"

#include "read/container.h"
#include "support/ilbm_pictures.h"
#include "support/kernel_file.h"

Described describeFile(const Bytes &bytes, int32_t page) {
  KernelFile file(bytes);
  Described out{};
  out.image.state = &out.state;
  out.image.pageNumber = page;
  out.status = probeContainer(nullptr, file.handle(), &out.image);
  out.image.state = nullptr;
  return out;
}

Bytes pictureOfWidth(uint16_t width, std::initializer_list<Bytes> chunks) {
  BmhdFields fields;
  fields.width = width;
  return ilbmForm(fields, chunks, {});
}
