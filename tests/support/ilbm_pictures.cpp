/*
 * Turns pixel values into stored planar rows, codes rows as ByteRun1 in two ways and wraps a
 * finished body in a picture form. The steps are independent: the caller codes the body to match
 * the compression field and supplies mask rows when the masking field announces them.
 */
#include "support/ilbm_pictures.h"

#include <algorithm>

BmhdFields pictureFields(uint16_t width, uint16_t height, uint8_t planes,
                         uint8_t compression, uint8_t masking) {
  BmhdFields f;
  f.width = width;
  f.height = height;
  f.planes = planes;
  f.compression = compression;
  f.masking = masking;
  return f;
}

Bytes planarRow(const std::vector<uint32_t> &pixels, int planes,
                const Bytes &maskRow) {
  // Rounds up to whole words: 17 pixels need 4 bytes per plane.
  size_t planeBytes = (pixels.size() + 15) / 16 * 2;
  Bytes row(planeBytes * planes, 0);
  // Pixel 9 with value 5 sets bit 0x40 in byte 1 of planes 0 and 2. Value bits beyond the plane
  // count are dropped.
  for (size_t x = 0; x < pixels.size(); ++x)
    for (int p = 0; p < planes; ++p)
      if ((pixels[x] >> p) & 1)
        row[p * planeBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  row.insert(row.end(), maskRow.begin(), maskRow.end());
  return row;
}

Bytes packByteRun1(const Bytes &row) {
  Bytes out;
  size_t i = 0;
  while (i < row.size()) {
    size_t run = 1;
    while (i + run < row.size() && run < 128 && row[i + run] == row[i]) ++run;
    if (run >= 3) {
      // The header is the negated length plus one: 3 becomes 0xfe and 128 becomes 0x81. The cap of
      // 128 keeps it off 0x80, which ByteRun1 reserves as a no-op.
      out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));
      out.push_back(row[i]);
      i += run;
      continue;
    }
    size_t start = i;
    // A literal stops just before three equal bytes. The run test above has ruled that out at the
    // first byte, so each literal holds at least one and the header cannot wrap. AA AA AA BB CC
    // packs to FE AA 01 BB CC.
    while (i < row.size() && i - start < 128) {
      if (i + 2 < row.size() && row[i] == row[i + 1] && row[i] == row[i + 2])
        break;
      ++i;
    }
    out.push_back(static_cast<uint8_t>(i - start - 1));
    out.insert(out.end(), row.begin() + start, row.begin() + i);
  }
  return out;
}

Bytes literalByteRun1(const Bytes &row) {
  Bytes out;
  for (size_t i = 0; i < row.size(); i += 128) {
    // A row of 130 bytes gives records of 128 and 2 bytes, with headers 127 and 1.
    size_t n = std::min<size_t>(128, row.size() - i);
    out.push_back(static_cast<uint8_t>(n - 1));
    out.insert(out.end(), row.begin() + i, row.begin() + i + n);
  }
  return out;
}

Bytes ilbmForm(const BmhdFields &fields, std::initializer_list<Bytes> chunks,
               const Bytes &body) {
  Bytes contents = text("ILBM");
  Bytes header = bmhd(fields);
  contents.insert(contents.end(), header.begin(), header.end());
  for (const Bytes &c : chunks)
    contents.insert(contents.end(), c.begin(), c.end());
  Bytes bodyChunk = chunk("BODY", body);
  contents.insert(contents.end(), bodyChunk.begin(), bodyChunk.end());
  return chunk("FORM", contents);
}

Bytes colourRamp(int count) {
  Bytes rgb;
  for (int i = 0; i < count; ++i) {
    // The bytes wrap at 256, but as 7 is odd the first 256 red values all differ.
    rgb.push_back(static_cast<uint8_t>(i * 7 + 1));
    rgb.push_back(static_cast<uint8_t>(i * 13 + 2));
    rgb.push_back(static_cast<uint8_t>(255 - i * 3));
  }
  return rgb;
}
