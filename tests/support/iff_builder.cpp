#include "support/iff_builder.h"

#include <algorithm>

Bytes be16(uint32_t value) {
  return {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes be32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

Bytes text(const std::string &characters) {
  return Bytes(characters.begin(), characters.end());
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes &part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes chunkWithSize(const std::string &id, uint32_t size, const Bytes &data) {
  // The id must have exactly four characters, since nothing here pads or cuts it.
  Bytes out = join({text(id), be32(size), data});
  // The padding follows the real data length, not the size field: three data bytes make a chunk of
  // 12 bytes whose size, from chunk(), says 3.
  if (data.size() % 2) out.push_back(0);
  return out;
}

Bytes chunk(const std::string &id, const Bytes &data) {
  return chunkWithSize(id, static_cast<uint32_t>(data.size()), data);
}

Bytes group(const std::string &id, const std::string &type,
            std::initializer_list<Bytes> chunks) {
  Bytes body = text(type);
  for (const Bytes &c : chunks) body.insert(body.end(), c.begin(), c.end());
  // The group's size thus counts the four type bytes and the pad bytes of the inner chunks.
  return chunk(id, body);
}

Bytes bmhdData(const BmhdFields &f) {
  return join({be16(f.width),
               be16(f.height),
               be16(0),
               be16(0),
               {f.planes, f.masking, f.compression, 0},
               be16(f.transparentColour),
               {f.xAspect, f.yAspect},
               be16(f.pageWidth ? f.pageWidth : f.width),
               be16(f.pageHeight ? f.pageHeight : f.height)});
}

Bytes bmhd(const BmhdFields &fields) { return chunk("BMHD", bmhdData(fields)); }

Bytes cmap(const Bytes &rgbTriples) { return chunk("CMAP", rgbTriples); }

Bytes camg(uint32_t mode) { return chunk("CAMG", be32(mode)); }

Bytes withEmptyChunks(const Bytes &form, size_t count) {
  Bytes out(form.begin(), form.begin() + 12);
  const uint8_t empty[] = {'J', 'U', 'N', 'K', 0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i)
    out.insert(out.end(), empty, empty + sizeof empty);
  out.insert(out.end(), form.begin() + 12, form.end());
  Bytes size = be32(static_cast<uint32_t>(out.size() - 8));
  std::copy(size.begin(), size.end(), out.begin() + 4);
  return out;
}
