// Runs the reader's stages over picture bytes held in a temporary file.
#ifndef ILBM_TESTS_READ_READ_FIXTURE_H
#define ILBM_TESTS_READ_READ_FIXTURE_H

#include <cstdint>

#include "handler/image_descriptor.h"
#include "read/header_scan.h"
#include "support/iff_builder.h"

struct Described {
  int32_t status;
  ImageDescriptor image;
  IlbmReadState state;
};

// The container probe (and so the header scan) asked for page.
Described describeFile(const Bytes &bytes, int32_t page = 1);

// A minimal picture: BMHD of the given width, the chunks, an empty BODY.
Bytes pictureOfWidth(uint16_t width, std::initializer_list<Bytes> chunks = {});

#endif
