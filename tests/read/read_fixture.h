// Runs the reader's stages over picture bytes held in a temporary file.
#ifndef ILBM_TESTS_READ_READ_FIXTURE_H
#define ILBM_TESTS_READ_READ_FIXTURE_H

#include <cstdint>

#include "protocol/image_descriptor.h"
#include "read/read_state.h"
#include "support/iff_builder.h"
#include "support/kernel_file.h"

// The picture's file, open, after the container probe asked for page.
struct OpenPicture {
  explicit OpenPicture(const Bytes &bytes, int32_t page = 1);
  OpenPicture(const OpenPicture &) = delete;
  OpenPicture &operator=(const OpenPicture &) = delete;

  KernelFile file;
  IlbmReadState state{};
  ImageDescriptor image{};
  int32_t status;
};

struct Described {
  int32_t status;
  ImageDescriptor image;
  IlbmReadState state;
};

// The probe's answer and what it described, the file closed again.
Described describeFile(const Bytes &bytes, int32_t page = 1);

// A minimal picture: BMHD of the given width, the chunks, an empty BODY.
Bytes pictureOfWidth(uint16_t width, std::initializer_list<Bytes> chunks = {});

#endif
