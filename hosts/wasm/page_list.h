// Every page of a file, described for the page's script.
#ifndef WASM_PAGE_LIST_H
#define WASM_PAGE_LIST_H

#include <string>

// A JSON array with one object per page, the objects of `ilbmtool info
// --json` without "file" and "chunks" (README.md lists the members).
// Throws HostError with ilbmtool's sentence when the file cannot be read.
std::string describeEveryPage(const std::string &path);

#endif
