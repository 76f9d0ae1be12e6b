// Refusals made before anything is written.
#ifndef ILBMTOOL_FILES_OUTPUT_CHECKS_H
#define ILBMTOOL_FILES_OUTPUT_CHECKS_H

#include <string>

// Throws HostError about the link when a symbolic link on the way to
// `path`, as a folder or as its last name (or inside another link), is
// another user's in a sticky folder that everyone may write, which the tool
// does not follow whatever fs.protected_symlinks says: that user could
// point it at any folder or file. Names that do not exist end the walk.
void checkLinksOnTheWay(const std::string &path);
// The file to write for the output `target`: the target itself, or the file
// it links to, so that a rename replaces the file and keeps the link.
// Throws HostError when the target exists and the tool may not replace it:
// it is not a regular file, or the user may not write it; and when a link on
// the way to it (checkLinksOnTheWay()) may not be followed.
std::string replaceableTarget(const std::string &target);
// Throws HostError when `output` is the file `input` (same device and
// inode, whatever the names). An `input` of "-" is standard input, which
// may be a file too; an `output` of "-" is never the input.
void checkNotInput(const std::string &input, const std::string &output);

#endif
