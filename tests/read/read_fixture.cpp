/*
 * Probes picture bytes from a temporary file, either keeping it open beside its descriptor and
 * state or returning copies once it is closed.
 */
#include "read_fixture.h"

#include "read/container.h"
#include "support/ilbm_pictures.h"

OpenPicture::OpenPicture(const Bytes &bytes, int32_t page) : file(bytes) {
  image.state = &state;
  image.pageNumber = page;
  status = probeContainer(file.handle(), &image);
}

Described describeFile(const Bytes &bytes, int32_t page) {
  OpenPicture picture(bytes, page);
  Described out{picture.status, picture.image, picture.state};
  // The copied pointer still aims at the local picture's state, which dies on return.
  out.image.state = nullptr;
  return out;
}

Bytes pictureOfWidth(uint16_t width, std::initializer_list<Bytes> chunks) {
  BmhdFields fields;
  fields.width = width;
  return ilbmForm(fields, chunks, {});
}
