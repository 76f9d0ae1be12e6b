// What the loader tests share: the test environment (a loader cache of the
// system's loaders and ours, a MIME database with our rule), the three ways
// gdk-pixbuf loads a picture, ilbmtool as the oracle, and pixel compares.
#ifndef PIXBUF_TESTS_LOADER_HOST_H
#define PIXBUF_TESTS_LOADER_HOST_H

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <string>
#include <vector>

#include "support/iff_builder.h"

// A pixbuf reference, released when it goes.
struct PixbufUnref {
  void operator()(GdkPixbuf *pixbuf) const { g_object_unref(pixbuf); }
};
using PixbufPtr = std::unique_ptr<GdkPixbuf, PixbufUnref>;

// The outcome of one load: a pixbuf, or the GError's message and code.
struct Loaded {
  PixbufPtr pixbuf;
  std::string error;
  int errorCode = -1;  // a GdkPixbufError; -1 for none or another domain
  int sizesTold = 0;   // size-prepared signals of a GdkPixbufLoader
};

enum class LoadPath { File, FewBytesAtATime, Stream };
const char *loadPathName(LoadPath path);
// Loads `file` the way `path` says; the loader and the stream find the
// format from the bytes, as a viewer's do.
Loaded loadWith(LoadPath path, const std::string &file);
// Loads `bytes` through a loader asked for "ilbm" by name.
Loaded loadAsIlbm(const Bytes &bytes);

// A program's exit status and what it printed.
struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};
// Runs argv; with `outFile`, its standard output goes there (bytes, which
// Ran::out, a C string, cannot hold).
Ran run(const std::vector<std::string> &argv, const std::string &outFile = "");

// ilbmtool decode FILE OUT.png, read back by gdk-pixbuf's PNG loader: the
// pixels every path must give. Fails the test when ilbmtool fails.
PixbufPtr decodedByIlbmtool(const std::string &file, const std::string &png);
// The sentence ilbmtool prints for `file` ("ilbmtool: FILE: " cut off).
std::string ilbmtoolProblem(const std::string &file);

// "" when both have the same size, alpha and pixels, else the first
// difference.
std::string pixelDifference(const GdkPixbuf *a, const GdkPixbuf *b);

// A new RGB(A) pixbuf whose pixel (x, y) is colour(x, y).
PixbufPtr makePixbuf(int width, int height, bool alpha,
                     uint32_t (*colour)(int x, int y));

#endif
