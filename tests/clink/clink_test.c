/*
 * A host written in plain C99: it includes the public header, links the
 * shared filter library and drives the four entry points. Saves two pages
 * into a new "CAT " file, describes and loads the second, deletes the first.
 * Exits 0 when every check held.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ilbmfilter/ilbmfilter.h"
#include "vxkernel/vxkernel.h"

/* Runs one file through save, describe, load and delete, comparing what comes back with two 5 by 3
   bitmaps kept in memory. Saving pulls pixels out of a bitmap through beginRows, getRows and
   endRows; loading pushes each row into compareRow, which checks it against the expected bitmap.
   The steps in main depend on each other, since each works on the file the one before left. Failed
   checks are counted rather than ending the run, and the count decides the exit status. */
#define WIDTH 5
#define HEIGHT 3

static int failures = 0;
static int checks = 0;

static void check(int holds, const char *what) {
  ++checks;
  if (!holds) {
    ++failures;
    fprintf(stderr, "clink: failed: %s\n", what);
  }
}

/* ---- The host's row functions for fltSave ---------------------------- */

static uint8_t paletteBlock[8 + 256 * 4];

/* Allocates the strip buffer that getRows fills and endRows frees. The bitmap travels on as the
   row context, and the palette handed out is the static block, which nobody may free. */
static int32_t ILBM_CALL beginRows(HostBitmap *bitmap, void **rowContext,
                                   int32_t bitsPerPixel, int32_t *rowFlags,
                                   uint8_t **rowBuffer, int32_t rowsPerStrip,
                                   void *rowParam1, void *rowParam2,
                                   uint8_t **palette) {
  VxBitmap *own = (VxBitmap *)bitmap;
  (void)bitsPerPixel;
  (void)rowFlags;
  (void)rowParam1;
  (void)rowParam2;
  *rowBuffer = (uint8_t *)calloc((size_t)rowsPerStrip, (size_t)own->rowBytes);
  *rowContext = own;
  *palette = paletteBlock;
  return *rowBuffer ? STATUS_OK : STATUS_NO_MEMORY;
}

static int32_t ILBM_CALL getRows(HostBitmap *bitmap, void *rowContext,
                                 uint8_t *rowBuffer, int32_t firstRow,
                                 int32_t rowCount, int32_t rowFlags,
                                 void *rowParam1, void *rowParam2,
                                 uint8_t *palette) {
  VxBitmap *own = (VxBitmap *)rowContext;
  (void)bitmap;
  (void)rowFlags;
  (void)rowParam1;
  (void)rowParam2;
  (void)palette;
  /* One copy takes all rowCount rows, so the bitmap's rows must lie back to back and rowCount must
     not exceed the rowsPerStrip the buffer was sized for. */
  memcpy(rowBuffer, vxBitmapRow(own, firstRow),
         (size_t)(own->rowBytes * rowCount));
  return STATUS_OK;
}

static int32_t ILBM_CALL endRows(HostBitmap *bitmap, void **rowContext,
                                 int32_t *rowFlags, uint8_t **rowBuffer,
                                 uint8_t **palette) {
  (void)bitmap;
  (void)rowContext;
  (void)rowFlags;
  (void)palette;
  /* Also fine after a failed calloc in beginRows, as free accepts NULL. */
  free(*rowBuffer);
  *rowBuffer = NULL;
  return STATUS_OK;
}

static int32_t savePage(const char *path, VxBitmap *bitmap) {
  static SaveRequest
      request; /* large and mostly host bytes: not on the stack */
  SaveOptions options;
  /* The request is static and keeps the previous save's values, so it is cleared on each call. */
  memset(&request, 0, sizeof request);
  memset(&options, 0, sizeof options);
  request.fileName = path;
  request.bitmap = &bitmap->base;
  request.bitsPerPixel = 8;
  request.formatCode = FMT_ILBM_PACKED_CAT;
  request.beginRows = beginRows;
  request.getRows = getRows;
  request.endRows = endRows;
  request.options = &options;
  return fltSave(&request);
}

/* ---- Reading back ----------------------------------------------------- */

static int32_t describe(const char *path, int32_t page, InfoRecord *info) {
  InfoRequest request;
  LoadOptions options;
  int32_t status, file;
  memset(&request, 0, sizeof request);
  memset(&options, 0, sizeof options);
  options.pageNumber = page;
  file = kernelOpen(path, KERNEL_OPEN_READ, KERNEL_PERMISSION_READ);
  request.file = file;
  request.info = info;
  request.options = &options;
  status = fltInfo(&request);
  /* The handle is this function's own; left open, it would show up in main's final vxOpenHandles
     check. */
  kernelClose(file);
  return status;
}

/* Does the pixel comparison while the load is running; callbackData is the expected bitmap and
   callbackArg the caller's row counter. */
static int32_t ILBM_CALL compareRow(void *callbackData, HostBitmap *bitmap,
                                    uint8_t *pixels, int32_t flags,
                                    int32_t firstRow, int32_t rowCount,
                                    void *callbackArg) {
  VxBitmap *expected = (VxBitmap *)callbackData;
  int *rows = (int *)callbackArg;
  (void)bitmap;
  (void)flags;
  check(rowCount == 1, "one row per strip");
  /* At 8 bits a pixel the picture fills WIDTH bytes; anything after them in the row is not
     compared. */
  check(memcmp(pixels, vxBitmapRow(expected, firstRow), WIDTH) == 0,
        "loaded row equals the saved row");
  ++*rows;
  return STATUS_OK;
}

/* Adds the delivered rows to *rows without resetting it, so the caller zeroes the counter first.
   The target bitmap's own pixels are never examined. */
static int32_t load(const char *path, int32_t page, VxBitmap *expected,
                    int *rows) {
  static LoadRequest request;
  LoadOptions options;
  VxBitmap *target = vxBitmapCreate(WIDTH, HEIGHT, 8, 0);
  int32_t status;
  memset(&request, 0, sizeof request);
  memset(&options, 0, sizeof options);
  options.pageNumber = page;
  request.fileName = path;
  request.bitmap = &target->base;
  request.rowCallback = compareRow;
  request.callbackData = expected;
  request.callbackArg = rows;
  request.options = &options;
  status = fltLoad(&request);
  vxBitmapDestroy(target);
  return status;
}

static int32_t deletePage(const char *path, int32_t page) {
  DeletePageRequest request;
  request.fileName = path;
  request.pageNumber = page;
  return fltDeletePage(&request);
}

/* Values differ within a page and between the two: seed 1 gives 1 to 19 and seed 100 gives 100 to
   118 (100 + 7 * 2 + 4), so a swapped row or page fails the comparison. */
static VxBitmap *pattern(int seed) {
  VxBitmap *bitmap = vxBitmapCreate(WIDTH, HEIGHT, 8, 1);
  int32_t x, y;
  for (y = 0; y < HEIGHT; ++y)
    for (x = 0; x < WIDTH; ++x)
      vxBitmapRow(bitmap, y)[x] = (uint8_t)(seed + 7 * y + x);
  return bitmap;
}

int main(int argc, char **argv) {
  const char *path = argc > 1 ? argv[1] : "clink_test.iff";
  VxBitmap *first = pattern(1), *second = pattern(100);
  InfoRecord info;
  int rows = 0, i;

  for (i = 0; i < 256; ++i) paletteBlock[8 + 4 * i + 2] = (uint8_t)i;
  /* A file left by an earlier run would gain pages and break the page count of 2; a missing file
     is no error here. */
  remove(path);
  check(savePage(path, first) == STATUS_OK, "first page saved");
  check(savePage(path, second) == STATUS_OK, "second page saved");

  memset(&info, 0, sizeof info);
  check(describe(path, 2, &info) == STATUS_OK, "fltInfo of page 2");
  check(info.formatCode == FMT_ILBM_PACKED_CAT && info.pageCount == 2 &&
            info.pageNumber == 2,
        "a CAT of two pages, page 2 described");
  check(info.width == WIDTH && info.height == HEIGHT && info.bitsPerPixel == 8,
        "size and depth as saved");

  check(load(path, 2, second, &rows) == STATUS_OK, "fltLoad of page 2");
  check(rows == HEIGHT, "every row delivered");

  check(deletePage(path, 1) == STATUS_OK, "page 1 deleted");
  check(describe(path, 1, &info) == STATUS_OK && info.pageCount == 1,
        "one page left");
  /* Without the reset the counter would reach 6 and the comparison with HEIGHT would fail. */
  rows = 0;
  check(load(path, 1, second, &rows) == STATUS_OK && rows == HEIGHT,
        "the page left is the second one saved");
  check(deletePage(path, 1) == STATUS_ONLY_PAGE, "the only page stays");
  /* Tested while first and second still exist, so it expects a count that leaves these bitmaps
     out. */
  check(vxLiveAllocations() == 0 && vxOpenHandles() == 0,
        "nothing held after the calls");

  vxBitmapDestroy(first);
  vxBitmapDestroy(second);
  remove(path);
  printf("clink: %d checks, %d failed\n", checks, failures);
  return failures ? 1 : 0;
}
