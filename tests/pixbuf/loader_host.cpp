#include "loader_host.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/temp_dir.h"

namespace {

// The loader is fed this many bytes at a time: fewer than any header, so
// every chunk arrives in pieces.
constexpr size_t kFewBytes = 7;

// Points gdk-pixbuf and GIO at the build's loader cache and MIME database
// before any test touches them.
class LoaderEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    setenv("GDK_PIXBUF_MODULE_FILE", PIXBUF_TEST_LOADER_CACHE, 1);
    setenv("XDG_DATA_HOME", PIXBUF_TEST_XDG_DATA_HOME, 1);
  }
};
const testing::Environment *const kEnvironment =
    testing::AddGlobalTestEnvironment(new LoaderEnvironment);

std::string messageOf(GError *error) {
  std::string message = error ? error->message : "(no message)";
  g_clear_error(&error);
  return message;
}

// Takes the GError of a failed load into `result`.
void failWith(Loaded &result, GError *error) {
  if (error && error->domain == GDK_PIXBUF_ERROR)
    result.errorCode = error->code;
  result.error = messageOf(error);
}

void countSize(GdkPixbufLoader *, gint, gint, gpointer told) {
  ++*static_cast<int *>(told);
}

Loaded fromLoader(GdkPixbufLoader *loader, const Bytes &bytes, size_t step) {
  Loaded result;
  g_signal_connect(loader, "size-prepared", G_CALLBACK(countSize),
                   &result.sizesTold);
  GError *error = nullptr;
  bool ok = true;
  for (size_t at = 0; ok && at < bytes.size(); at += step)
    ok = gdk_pixbuf_loader_write(loader, bytes.data() + at,
                                 std::min(step, bytes.size() - at), &error);
  // close() even after a failed write: it releases the loader's state.
  ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
  if (ok) {
    result.pixbuf.reset(
        GDK_PIXBUF(g_object_ref(gdk_pixbuf_loader_get_pixbuf(loader))));
  } else {
    failWith(result, error);
  }
  g_object_unref(loader);
  return result;
}

Loaded fromStream(const std::string &file) {
  Bytes bytes = readFileBytes(file);
  GInputStream *stream = g_memory_input_stream_new_from_data(
      g_memdup2(bytes.data(), bytes.size()), static_cast<gssize>(bytes.size()),
      g_free);
  GError *error = nullptr;
  Loaded result;
  result.pixbuf.reset(gdk_pixbuf_new_from_stream(stream, nullptr, &error));
  if (!result.pixbuf) failWith(result, error);
  g_object_unref(stream);
  return result;
}

}  // namespace

const char *loadPathName(LoadPath path) {
  switch (path) {
    case LoadPath::File:
      return "file";
    case LoadPath::FewBytesAtATime:
      return "loader";
    case LoadPath::Stream:
      return "stream";
  }
  return "?";
}

Loaded loadWith(LoadPath path, const std::string &file) {
  if (path == LoadPath::FewBytesAtATime)
    return fromLoader(gdk_pixbuf_loader_new(), readFileBytes(file), kFewBytes);
  if (path == LoadPath::Stream) return fromStream(file);
  GError *error = nullptr;
  Loaded result;
  result.pixbuf.reset(gdk_pixbuf_new_from_file(file.c_str(), &error));
  if (!result.pixbuf) failWith(result, error);
  return result;
}

Loaded loadAsIlbm(const Bytes &bytes) {
  GError *error = nullptr;
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("ilbm", &error);
  if (!loader) return {nullptr, messageOf(error)};
  return fromLoader(loader, bytes, bytes.size() + 1);
}

Ran run(const std::vector<std::string> &command, const std::string &outFile) {
  std::vector<std::string> argv = command;
  if (!outFile.empty())
    argv.insert(
        argv.begin(),
        {"sh", "-c", "out=$1; shift; exec \"$@\" >\"$out\"", "sh", outFile});
  std::vector<char *> args;
  for (const std::string &arg : argv)
    args.push_back(const_cast<char *>(arg.c_str()));
  args.push_back(nullptr);
  Ran ran;
  gchar *out = nullptr, *err = nullptr;
  GError *error = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                    nullptr, &out, &err, &ran.status, &error)) {
    ran.err = messageOf(error);
    return ran;
  }
  ran.out = out;
  ran.err = err;
  g_free(out);
  g_free(err);
  ran.status = g_spawn_check_wait_status(ran.status, nullptr) ? 0 : 1;
  return ran;
}

PixbufPtr decodedByIlbmtool(const std::string &file, const std::string &png) {
  Ran ran = run({ILBMTOOL_PATH, "decode", file, png});
  EXPECT_EQ(ran.status, 0) << ran.err;
  GError *error = nullptr;
  PixbufPtr pixbuf(gdk_pixbuf_new_from_file(png.c_str(), &error));
  EXPECT_TRUE(pixbuf) << messageOf(error);
  return pixbuf;
}

std::string ilbmtoolProblem(const std::string &file) {
  Ran ran = run({ILBMTOOL_PATH, "decode", file, file + ".png"});
  EXPECT_NE(ran.status, 0);
  std::string prefix = "ilbmtool: " + file + ": ";
  EXPECT_EQ(ran.err.rfind(prefix, 0), 0u) << ran.err;
  std::string sentence =
      ran.err.substr(std::min(prefix.size(), ran.err.size()));
  while (!sentence.empty() && sentence.back() == '\n') sentence.pop_back();
  return sentence;
}

std::string pixelDifference(const GdkPixbuf *a, const GdkPixbuf *b) {
  int width = gdk_pixbuf_get_width(a), height = gdk_pixbuf_get_height(a);
  int channels = gdk_pixbuf_get_n_channels(a);
  if (width != gdk_pixbuf_get_width(b) || height != gdk_pixbuf_get_height(b) ||
      channels != gdk_pixbuf_get_n_channels(b))
    return "size " + std::to_string(width) + "x" + std::to_string(height) +
           "x" + std::to_string(channels) + " against " +
           std::to_string(gdk_pixbuf_get_width(b)) + "x" +
           std::to_string(gdk_pixbuf_get_height(b)) + "x" +
           std::to_string(gdk_pixbuf_get_n_channels(b));
  for (int y = 0; y < height; ++y) {
    const guchar *rowA = gdk_pixbuf_read_pixels(a) +
                         static_cast<size_t>(y) * gdk_pixbuf_get_rowstride(a);
    const guchar *rowB = gdk_pixbuf_read_pixels(b) +
                         static_cast<size_t>(y) * gdk_pixbuf_get_rowstride(b);
    for (int i = 0; i < width * channels; ++i)
      if (rowA[i] != rowB[i])
        return "pixel (" + std::to_string(i / channels) + ", " +
               std::to_string(y) + ") sample " + std::to_string(i % channels) +
               ": " + std::to_string(rowA[i]) + " against " +
               std::to_string(rowB[i]);
  }
  return "";
}

PixbufPtr makePixbuf(int width, int height, bool alpha,
                     uint32_t (*colour)(int x, int y)) {
  PixbufPtr pixbuf(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, width, height));
  int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  for (int y = 0; y < height; ++y) {
    guchar *out =
        gdk_pixbuf_get_pixels(pixbuf.get()) +
        static_cast<size_t>(y) * gdk_pixbuf_get_rowstride(pixbuf.get());
    for (int x = 0; x < width; ++x, out += channels) {
      uint32_t c = colour(x, y);  // 0xRRGGBBAA
      out[0] = c >> 24, out[1] = c >> 16, out[2] = c >> 8;
      if (alpha) out[3] = c & 0xff;
    }
  }
  return pixbuf;
}
