/*
 * The C interface the web page's worker calls: the filter's four entry
 * points and hostside over files in the module's memory file system.
 *
 * Functions returning int32_t answer 1 on success and 0 on failure; those
 * returning a pointer answer NULL on failure. After a failure
 * ilbm_last_error() holds the sentence ilbmtool prints for it. Every kind
 * of failure answers the same: the page shows the sentence and acts on no
 * kind (it tells a PNG from an ILBM file itself, before it asks). No C++
 * exception leaves these functions.
 */
#ifndef WASM_PAGE_API_H
#define WASM_PAGE_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where a saved picture goes (ilbm_save_*'s placement). */
#define ILBM_PLACE_PICTURE 0 /* a file of one picture, made or replaced */
#define ILBM_PLACE_APPEND 1  /* a new last page of a CAT file (made if new) */
#define ILBM_PLACE_INSERT 2  /* inserted as page `page` */
#define ILBM_PLACE_REPLACE 3 /* replaces page `page` */

/* Every page of `path` as a JSON array (wasm/page_list.h); valid until the
 * next call. */
const char *ilbm_pages_json(const char *path);

/* Page `page` (1-based) as width x height RGBA pixels, top row first,
 * allocated with malloc (the caller frees it with ilbm_free); the size goes
 * to size[0] and size[1]. The transparent colour has alpha 0. */
uint8_t *ilbm_decode_rgba(const char *path, int32_t page, int32_t *size);

/* Page `page` made smaller, as the rows come, to fit in maxWidth x maxHeight
 * pixels (its shape kept as nearly as whole pixels allow, each pixel the
 * mean of those it covers), or at its own size when it fits; otherwise as
 * ilbm_decode_rgba. Memory stays in proportion to the width and the
 * smaller size, so a thumbnail of a huge page costs little. */
uint8_t *ilbm_decode_rgba_within(const char *path, int32_t page,
                                 int32_t maxWidth, int32_t maxHeight,
                                 int32_t *size);

/* Called with each band of a page's RGBA pixels as it is decoded: rows `y`
 * to `y + rows - 1`, top row first, valid only during the call. Answers 0
 * to stop the decode. */
typedef int32_t (*ilbm_band_fn)(void *context, const uint8_t *rgba, int32_t y,
                                int32_t rows);

/* Page `page` as ilbm_decode_rgba_within makes it, handed to `band`
 * `bandRows` rows at a time (the last band may hold fewer) as they are
 * decoded, so that the whole page is never held: its size goes to size[0]
 * and size[1] before the first band. */
int32_t ilbm_decode_rgba_bands(const char *path, int32_t page, int32_t maxWidth,
                               int32_t maxHeight, int32_t bandRows,
                               ilbm_band_fn band, void *context, int32_t *size);

/* RGBA pixels, alpha flattened onto black as ilbmtool encode flattens it,
 * written as a palette picture of their own colours when they have at most
 * 256, as 24 planes otherwise. */
int32_t ilbm_save_rgba(const char *path, const uint8_t *rgba, int32_t width,
                       int32_t height, int32_t placement, int32_t page);

/* One byte per pixel into `colours` colours of `paletteRgb` (3 bytes each). */
int32_t ilbm_save_indexed(const char *path, const uint8_t *indexes,
                          int32_t width, int32_t height,
                          const uint8_t *paletteRgb, int32_t colours,
                          int32_t placement, int32_t page);

/* Cuts the bytes that follow the whole "FORM" or "CAT " chunk at the start
 * of `path` (padding a transfer added), as every host cuts them before it
 * reads a file: answers the note to show ("4 bytes after the picture were
 * ignored"), or "" when nothing followed or the file is no whole IFF file
 * (ilbm_pages_json then says what is wrong); valid until the next call.
 * NULL when the file could not be cut. */
const char *ilbm_cut_bytes_after(const char *path);

/* Removes page `page` of the CAT file `path`. */
int32_t ilbm_delete_page(const char *path, int32_t page);

/* Moves page `from` of the CAT file `path` to place `to` (both 1-based) by
 * its bytes: the page's FORM is copied whole, never written anew. */
int32_t ilbm_move_page(const char *path, int32_t from, int32_t to);

/* Makes the one-picture file `path` a CAT file of that page, its FORM
 * copied whole, before pages are added beside it. */
int32_t ilbm_wrap_in_cat(const char *path);

/* The sentence of the last failure, "" when there was none. */
const char *ilbm_last_error(void);

void ilbm_free(void *pointer);

#ifdef __cplusplus
}
#endif

#endif
