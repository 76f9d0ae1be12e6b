// libpixbufloader-ilbm: gdk-pixbuf's loader module for ILBM pictures. It
// drives the filter through its entry points (by way of hostside/) on the
// stand-in kernel, both linked into the module; it exports nothing but
// fill_info and fill_vtable (loader.map).
//
// Loading is incremental only, so every gdk-pixbuf path (from a file, a
// GdkPixbufLoader, a stream) comes here: the bytes gather in a MemoryFile,
// which the filter opens by name when they are all there.
#include <gdk-pixbuf/gdk-pixbuf-io.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "format/byte_order.h"
#include "hostside/driver/memory_file.h"
#include "hostside/driver/save_picture.h"
#include "hostside/error/host_error.h"
#include "hostside/error/printable.h"
#include "hostside/iff/iff_extent.h"
#include "hostside/iff/iff_file.h"
#include "ilbmfilter/ilbmfilter.h"
#include "pixbuf/decode_picture.h"
#include "pixbuf/load_error.h"
#include "pixbuf/pixbuf_rows.h"

namespace {

struct LoadContext {
  GdkPixbufModuleSizeFunc sizeFunc;
  GdkPixbufModulePreparedFunc preparedFunc;
  GdkPixbufModuleUpdatedFunc updatedFunc;
  gpointer userData;
  MemoryFile bytes;
  // The first bytes, up to the outer chunk's size; then, for a "FORM" or
  // "CAT ", how many bytes are kept: the chunk and one byte more.
  std::string head;
  std::optional<uint64_t> keep;
};

constexpr size_t kOuterHeader = 8;  // id, size

// Keeps the bytes of the outer chunk and one more, and drops the rest as
// it comes: bytes after a complete picture are cut anyway, and one of
// them is enough for the filter to refuse a picture whose chunks do not
// fill its outer chunk, as it refuses the whole file. So a picture with a
// lot after it (a sparse file of gigabytes) costs no more than itself.
void takeBytes(LoadContext &context, const guchar *buffer, size_t size) {
  if (context.keep) {
    uint64_t room =
        *context.keep - std::min(*context.keep, context.bytes.size());
    size = static_cast<size_t>(std::min<uint64_t>(size, room));
  }
  context.bytes.append(buffer, size);
  if (context.keep || context.head.size() >= kOuterHeader) return;
  size_t more = std::min(size, kOuterHeader - context.head.size());
  context.head.append(reinterpret_cast<const char *>(buffer), more);
  if (context.head.size() < kOuterHeader) return;
  if (context.head.compare(0, 4, "FORM") != 0 &&
      context.head.compare(0, 4, "CAT ") != 0)
    return;
  uint64_t recorded =
      bigEndian32(reinterpret_cast<const uint8_t *>(context.head.data()) + 4);
  context.keep = kOuterHeader + recorded + 1;
  if (context.bytes.size() > *context.keep)
    context.bytes.truncate(*context.keep);
}

void setError(GError **error, int code, const char *message) {
  g_set_error_literal(error, GDK_PIXBUF_ERROR, code,
                      printableText(message).c_str());
}

gpointer beginLoad(GdkPixbufModuleSizeFunc sizeFunc,
                   GdkPixbufModulePreparedFunc preparedFunc,
                   GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData,
                   GError **error) {
  try {
    auto *context = new LoadContext{};
    context->sizeFunc = sizeFunc;
    context->preparedFunc = preparedFunc;
    context->updatedFunc = updatedFunc;
    context->userData = userData;
    return context;
  } catch (const std::exception &e) {
    setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, e.what());
    return nullptr;
  }
}

gboolean loadIncrement(gpointer data, const guchar *buffer, guint size,
                       GError **error) {
  try {
    takeBytes(*static_cast<LoadContext *>(data), buffer, size);
    return TRUE;
  } catch (const std::exception &e) {
    setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, e.what());
    return FALSE;
  }
}

// The file opened and walked for the load. Bytes after a complete picture
// (padding a transfer added) are cut off first, as every host cuts them
// (ilbmtool with a warning; a loader has no one to tell).
std::unique_ptr<IffFile> walkedCut(MemoryFile &bytes) {
  auto file = std::make_unique<IffFile>(bytes.path());
  if (std::optional<IffExtent> extent = paddedExtent(*file)) {
    bytes.truncate(extent->pictureBytes);
    file = std::make_unique<IffFile>(bytes.path());
  }
  return file;
}

gboolean stopLoad(gpointer data, GError **error) {
  std::unique_ptr<LoadContext> context(static_cast<LoadContext *>(data));
  std::unique_ptr<IffFile> file;
  try {
    file = walkedCut(context->bytes);
    GdkPixbuf *pixbuf = decodeFirstPage(
        *file, {context->sizeFunc, context->preparedFunc, context->userData});
    if (!pixbuf) return TRUE;  // the caller wanted the size only
    if (context->updatedFunc)
      context->updatedFunc(pixbuf, 0, 0, gdk_pixbuf_get_width(pixbuf),
                           gdk_pixbuf_get_height(pixbuf), context->userData);
    g_object_unref(pixbuf);
    return TRUE;
  } catch (const HostError &e) {
    setError(error, loadErrorCode(e.kind(), file.get()), e.what());
  } catch (const std::bad_alloc &) {
    setError(error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY, "out of memory");
  } catch (const std::exception &e) {
    setError(error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, e.what());
  }
  return FALSE;
}

// The option "compression": "byterun1" (the default) or "none"; nothing
// (and `error` set) for another value.
std::optional<bool> packedBodyOf(gchar **keys, gchar **values, GError **error) {
  bool packed = true;
  for (int i = 0; keys && keys[i]; ++i) {
    if (std::strcmp(keys[i], "compression") != 0) continue;
    packed = std::strcmp(values[i], "none") != 0;
    if (packed && std::strcmp(values[i], "byterun1") != 0) {
      g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_BAD_OPTION,
                  "compression must be none or byterun1, not \"%s\"",
                  printableText(values[i]).c_str());
      return std::nullopt;
    }
  }
  return packed;
}

gboolean saveToCallback(GdkPixbufSaveFunc saveFunc, gpointer userData,
                        GdkPixbuf *pixbuf, gchar **keys, gchar **values,
                        GError **error) {
  std::optional<bool> packed = packedBodyOf(keys, values, error);
  if (!packed) return FALSE;
  try {
    EncodePlan plan = encodePlanOf(pixbuf);
    MemoryFile file;
    savePicture({file.path(), *packed ? FMT_ILBM_PACKED : FMT_ILBM_RAW}, plan);
    std::vector<uint8_t> bytes = file.contents();
    return saveFunc(reinterpret_cast<const gchar *>(bytes.data()), bytes.size(),
                    error, userData);
  } catch (const std::exception &e) {
    setError(error, GDK_PIXBUF_ERROR_FAILED, e.what());
    return FALSE;
  }
}

gboolean isSaveOptionSupported(const gchar *key) {
  return std::strcmp(key, "compression") == 0;
}

}  // namespace

extern "C" {

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule *module) {
  module->begin_load = beginLoad;
  module->load_increment = loadIncrement;
  module->stop_load = stopLoad;
  module->save_to_callback = saveToCallback;
  module->is_save_option_supported = isSaveOptionSupported;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat *info) {
  // "FORM" size "ILBM", or "CAT " size type and a first "FORM" of ILBM;
  // and the FORMs the hosts' own reader decodes (hostside/kinds/kind_scan.h).
  static GdkPixbufModulePattern signature[] = {
      {const_cast<char *>("FORMxxxxILBM"), const_cast<char *>("    xxxx    "),
       100},
      {const_cast<char *>("FORMxxxxPBM "), const_cast<char *>("    xxxx    "),
       100},
      {const_cast<char *>("FORMxxxxACBM"), const_cast<char *>("    xxxx    "),
       100},
      {const_cast<char *>("FORMxxxxANIMFORMxxxxILBM"),
       const_cast<char *>("    xxxx        xxxx    "), 100},
      {const_cast<char *>("CAT xxxxxxxxFORMxxxxILBM"),
       const_cast<char *>("    xxxxxxxx    xxxx    "), 100},
      {nullptr, nullptr, 0}};
  // image/x-iff is image/x-ilbm's alias; application/x-iff is what gio
  // calls every other "FORM" file (ACBM, ANIM) without our MIME rule, and
  // files of it that hold no picture are refused as of an unknown type.
  static const gchar *mimeTypes[] = {"image/x-ilbm", "image/x-iff",
                                     "application/x-iff", nullptr};
  static const gchar *extensions[] = {"iff", "ilbm", "lbm", nullptr};
  info->name = const_cast<gchar *>("ilbm");
  info->signature = signature;
  info->description = const_cast<gchar *>("ILBM (IFF interleaved bitmap)");
  info->mime_types = const_cast<gchar **>(mimeTypes);
  info->extensions = const_cast<gchar **>(extensions);
  info->flags = GDK_PIXBUF_FORMAT_WRITABLE | GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = const_cast<gchar *>("other");
}

}  // extern "C"
