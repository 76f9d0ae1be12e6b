// The background colour that encode flattens alpha onto (the flattening
// itself is every host's: hostside/pixels/alpha_flatten.h).
#ifndef ILBMTOOL_FORMATS_ALPHA_H
#define ILBMTOOL_FORMATS_ALPHA_H

#include <string>

#include "hostside/pixels/picture.h"
#include "ilbmtool/errors/usage_error.h"

// The colour of --background: "#rrggbb" or one of black, white, gray,
// red, green, blue. Throws UsageError for anything else.
Rgb parseBackground(const std::string &text);

#endif
