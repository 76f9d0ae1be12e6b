// Opening a PNG or PNM picture, from a file or standard input ("-").
#ifndef ILBMTOOL_FORMATS_INPUT_PICTURE_H
#define ILBMTOOL_FORMATS_INPUT_PICTURE_H

#include <memory>
#include <string>

#include "hostside/pixels/picture.h"

// The picture at `path`, its kind told by its first bytes. Throws HostError
// when it cannot be opened or is neither PNG nor PNM. Alpha is flattened
// onto `background` (the header's alphaFlattened says when).
std::unique_ptr<RowSource> openInputPicture(const std::string &path,
                                            const Rgb &background);

#endif
