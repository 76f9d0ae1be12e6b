// Refusals of an input before it is read.
#ifndef ILBMTOOL_FILES_INPUT_CHECKS_H
#define ILBMTOOL_FILES_INPUT_CHECKS_H

#include <string>

// Throws HostError when `input` names a folder (or a link to one), which
// would otherwise be refused for what the reader makes of it ("not a
// regular file", "not a PNG or PNM picture").
void refuseFolder(const std::string &input);

#endif
