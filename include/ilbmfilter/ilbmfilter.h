/*
 * ilbmfilter: the ILBM picture filter, as a host imaging kernel sees it.
 *
 * A host loads the filter library and calls its four entry points, each with
 * one pointer to a request record that the host owns. Every entry point
 * returns one int32 status: STATUS_OK (1) or a negative STATUS_ code.
 *
 * Record layouts. The offsets noted beside each field are the host's: they
 * hold exactly when pointers are 32 bits wide (the host's own build, checked
 * at compile time on such targets). On 64-bit builds the same declarations
 * apply with every pointer widened to 8 bytes, so the fields after a pointer
 * move accordingly. Bytes named reserved belong to the host: the filter
 * neither reads nor writes them.
 *
 * All integers are little-endian host integers; int32 is signed.
 */
#ifndef ILBMFILTER_ILBMFILTER_H
#define ILBMFILTER_ILBMFILTER_H

#include <stddef.h>
#include <stdint.h>

/* ILBMFILTER_VERSION ("major.minor.patch") and its three numbers. */
#include "ilbmfilter/version.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Calling convention and export ------------------------------------- */

/* Every entry point and every host function uses the C calling convention
 * (cdecl on 32-bit Windows): the caller removes the arguments. This is the
 * one place the choice is made. With cdecl the DLL exports the entry points
 * under their plain names (no stdcall "@n" suffix), which is how a host looks
 * them up. DllMain alone is stdcall, as Windows requires.
 *
 * Windows hosts: <windows.h> defines its own STATUS_NO_MEMORY. Define
 * WIN32_NO_STATUS before including it in a file that includes this header. */
#if defined(_WIN32)
#define ILBM_CALL __cdecl
#else
#define ILBM_CALL
#endif

#if defined(ILBMFILTER_BUILD)
#if defined(_WIN32)
#define ILBM_API __declspec(dllexport)
#else
#define ILBM_API __attribute__((visibility("default")))
#endif
#else
#define ILBM_API
#endif

/* ---- Constants ---------------------------------------------------------- */

/* Status codes. */
#define STATUS_OK 1
#define STATUS_NO_MEMORY (-1)
#define STATUS_NO_SCRATCH (-3)
#define STATUS_SEEK_FAILED (-4)
#define STATUS_WRITE_FAILED (-5)
#define STATUS_READ_FAILED (-7)
#define STATUS_NO_FILE_NAME (-8)
#define STATUS_BAD_FORMAT (-9)
#define STATUS_OPEN_FAILED (-10)
#define STATUS_TOO_LARGE (-11)
#define STATUS_CREATE_FAILED (-14)
#define STATUS_DATA_ENDED (-15)
#define STATUS_UNSUPPORTED (-16)
#define STATUS_BAD_BITS (-27)
#define STATUS_CORRUPT_RUN (-37)
#define STATUS_NO_PAGES (-144)
#define STATUS_BAD_PAGE (-310)
#define STATUS_ONLY_PAGE (-311)

/* Format codes. fltInfo reports FMT_ILBM_PACKED for a file of one picture
 * and FMT_ILBM_PACKED_CAT for a multi-page "CAT " file. fltSave takes all
 * four: the _CAT codes write a page of a "CAT " file, the others a file of
 * its own; the PACKED codes code the body with ByteRun1, the RAW codes store
 * it as it is. */
#define FMT_ILBM_PACKED 111
#define FMT_ILBM_PACKED_CAT 112
#define FMT_ILBM_RAW 303
#define FMT_ILBM_RAW_CAT 304

/* SaveRequest.flags */
#define SAVE_KEEP_APPENDED 0x4 /* a page added to a CAT stays at its end */
#define SAVE_ROWS_24BIT 0x1000 /* set by fltSave when 24 bits are written */
/* SaveOptions.flags */
#define SAVE_REPLACE_PAGE 0x400 /* the page replaces page pageNumber */
#define SAVE_INSERT_PAGE 0x800  /* the page goes in as page pageNumber */

/* RowCallback flags: the two base bits are always set. */
#define STRIP_BASE_FLAGS 0x3
#define STRIP_FIRST 0x4 /* the strip starts at row 0 */
#define STRIP_LAST 0x8  /* the strip reaches the last row */

/* Colour orders reported on load and taken on save. */
#define COLOR_ORDER_INDEXED \
  0                        /* palette indexes; HAM rows are red, green, blue */
#define COLOR_ORDER_BGR 1  /* 24-bit pixels, blue byte first */
#define COLOR_ORDER_GRAY 2 /* palette indexes into a gray ramp */

/* Row order: 1 means row 0 is the top row. */
#define ORIENTATION_TOP_DOWN 1

/* ---- Limits ---------------------------------------------------------------
 */

/* The largest width and height fltInfo and fltLoad accept: a BMHD with a
 * larger width or height is refused with STATUS_TOO_LARGE, so a host can
 * size its bitmaps to it. */
#define ILBM_READ_MAX_SIDE 64000

/* The largest width and height fltSave writes: the BMHD holds them in 16
 * bits. A larger bitmap is refused with STATUS_TOO_LARGE. */
#define ILBM_WRITE_MAX_SIDE 65535

/* The largest picture fltInfo and fltLoad accept, in bytes of 4-byte-aligned
 * pixel rows: InfoRecord.imageSize is an int32. A larger picture is refused
 * with STATUS_TOO_LARGE. */
#define ILBM_MAX_IMAGE_SIZE INT32_MAX

/* The depths fltSave writes, for SaveRequest.bitsPerPixel and the bitmap's
 * own: 1 to ILBM_WRITE_MAX_INDEXED_BITS bits of palette index, or
 * ILBM_WRITE_TRUECOLOR_BITS (blue, green and red bytes). Any other depth is
 * refused with STATUS_BAD_BITS. */
#define ILBM_WRITE_MIN_BITS 1
#define ILBM_WRITE_MAX_INDEXED_BITS 8
#define ILBM_WRITE_TRUECOLOR_BITS 24

/* ---- Records ------------------------------------------------------------ */

/* One palette colour as the kernel and the bitmaps hold it. */
typedef struct PaletteEntry {
  uint8_t blue;
  uint8_t green;
  uint8_t red;
  uint8_t zero;
} PaletteEntry;

/* The host's bitmap: only the fields the filter touches are named. The
 * kernel keeps its own part of a bitmap (pixels, palette copy) elsewhere. */
typedef struct HostBitmap {
  int32_t bitmapTag;        /* 0x00: passed unchanged to kernelSetOrientation */
  uint8_t reserved04[8];    /* 0x04 */
  int32_t width;            /* 0x0c */
  int32_t height;           /* 0x10 */
  int32_t bitsPerPixel;     /* 0x14 */
  uint8_t reserved18[0x18]; /* 0x18 */
  int32_t orientation;      /* 0x30 */
  int32_t colorOrder;       /* 0x34 */
  uint8_t reserved38[8];    /* 0x38 */
} HostBitmap;

/* Options of fltInfo and fltLoad. */
typedef struct LoadOptions {
  uint8_t reserved00[0x14]; /* 0x00 */
  int32_t pageNumber;       /* 0x14: 1-based page; 0 means page 1 */
} LoadOptions;

/* Filled by fltInfo on success; untouched on failure. */
typedef struct InfoRecord {
  uint8_t reserved00[4];    /* 0x00 */
  int32_t formatCode;       /* 0x04: 111 one picture, 112 a CAT file */
  uint8_t reserved08[0x20]; /* 0x08 */
  int32_t width;            /* 0x28 */
  int32_t height;           /* 0x2c */
  int32_t bitsPerPixel;     /* 0x30: 24 for HAM pictures */
  uint8_t reserved34[4];    /* 0x34 */
  int32_t imageSize; /* 0x38: bytes of the picture as 4-byte-aligned rows */
  uint16_t compressionName[20]; /* 0x3c: zero-terminated UTF-16 */
  int32_t orientation;          /* 0x64: always 1 */
  int32_t colorOrder;           /* 0x68 */
  int32_t pageNumber;           /* 0x6c: the page described */
  int32_t pageCount;            /* 0x70 */
} InfoRecord;

typedef struct InfoRequest {
  uint8_t reserved00[4];     /* 0x00 */
  int32_t file;              /* 0x04: a kernel handle opened by the host */
  InfoRecord *info;          /* 0x08 */
  uint8_t reserved0c[0x370]; /* 0x0c */
  LoadOptions *options;      /* 0x37c */
} InfoRequest;

/* Called once per strip of a load, top strip first. Answer 1 to go on; any
 * other answer stops the load and becomes its status. */
typedef int32_t(ILBM_CALL *RowCallback)(void *callbackData, HostBitmap *bitmap,
                                        uint8_t *pixels, int32_t flags,
                                        int32_t firstRow, int32_t rowCount,
                                        void *callbackArg);

typedef struct LoadRequest {
  const char *fileName;      /* 0x00 */
  HostBitmap *bitmap;        /* 0x04 */
  uint8_t reserved08[4];     /* 0x08 */
  RowCallback rowCallback;   /* 0x0c */
  void *callbackArg;         /* 0x10: last argument of the callback */
  uint8_t reserved14[0x44];  /* 0x14 */
  void *callbackData;        /* 0x58: first argument of the callback */
  uint8_t reserved5c[0x7c0]; /* 0x5c */
  LoadOptions *options;      /* 0x81c */
} LoadRequest;

/* Host row functions of a save. beginRows supplies the row buffer and, for
 * depths up to 8, the palette block: 8 host bytes, then one PaletteEntry per
 * colour. getRows fills the row buffer with the rows asked for. endRows is
 * called once whenever beginRows was, and releases what it set up. */
typedef int32_t(ILBM_CALL *BeginRowsFunction)(
    HostBitmap *bitmap, void **rowContext, int32_t bitsPerPixel,
    int32_t *rowFlags, uint8_t **rowBuffer, int32_t rowsPerStrip,
    void *rowParam1, void *rowParam2, uint8_t **palette);
typedef int32_t(ILBM_CALL *GetRowsFunction)(HostBitmap *bitmap,
                                            void *rowContext,
                                            uint8_t *rowBuffer,
                                            int32_t firstRow, int32_t rowCount,
                                            int32_t rowFlags, void *rowParam1,
                                            void *rowParam2, uint8_t *palette);
typedef int32_t(ILBM_CALL *EndRowsFunction)(HostBitmap *bitmap,
                                            void **rowContext,
                                            int32_t *rowFlags,
                                            uint8_t **rowBuffer,
                                            uint8_t **palette);

typedef struct SaveOptions {
  uint8_t reserved00[0x0c]; /* 0x00 */
  int32_t flags;            /* 0x0c: SAVE_REPLACE_PAGE, SAVE_INSERT_PAGE */
  uint8_t reserved10[4];    /* 0x10 */
  int32_t pageNumber;       /* 0x14: 1-based page to insert at or replace */
} SaveOptions;

#pragma pack(push, 1)
typedef struct SaveRequest {
  const char *fileName;        /* 0x000 */
  HostBitmap *bitmap;          /* 0x004 */
  int32_t bitsPerPixel;        /* 0x008: depth to write */
  int32_t formatCode;          /* 0x00c */
  int32_t flags;               /* 0x010: written back (SAVE_ROWS_24BIT) */
  void *rowParam1;             /* 0x014 */
  void *rowParam2;             /* 0x018 */
  uint8_t reserved01c[0x781];  /* 0x01c */
  BeginRowsFunction beginRows; /* 0x79d */
  EndRowsFunction endRows;     /* 0x7a1 */
  GetRowsFunction getRows;     /* 0x7a5 */
  uint8_t reserved7a9[0x2de];  /* 0x7a9 */
  SaveOptions *options;        /* 0xa87 */
} SaveRequest;
#pragma pack(pop)

typedef struct DeletePageRequest {
  const char *fileName; /* 0x00 */
  int32_t pageNumber;   /* 0x04: 1-based page to remove */
} DeletePageRequest;

/* ---- Functions ---------------------------------------------------------- */

/* Describes one page of the file open on request->file. */
ILBM_API int32_t ILBM_CALL fltInfo(InfoRequest *request);
/* Decodes one page into the bitmap through the row callback. */
ILBM_API int32_t ILBM_CALL fltLoad(LoadRequest *request);
/* Writes the bitmap as one picture, alone or as a page of a CAT file.
 *
 * fltSave and fltDeletePage use only what every kernel promises: before
 * they close a file they changed, they have the kernel write everything
 * back (a cut at the file's end) and check that answer and every write's
 * count; a failure found so is reported and, where the save can still undo
 * it, the file is put back. A close's answer is each kernel's own and is
 * not read: a failure that only the close could report is not seen. */
ILBM_API int32_t ILBM_CALL fltSave(SaveRequest *request);
/* Removes one page of a CAT file in place (see fltSave on failures). */
ILBM_API int32_t ILBM_CALL fltDeletePage(DeletePageRequest *request);

/* ---- Layout checks (32-bit pointers) ------------------------------------ */

#if defined(__cplusplus)
#define ILBM_STATIC_ASSERT(c, m) static_assert(c, m)
#else
#define ILBM_STATIC_ASSERT(c, m) _Static_assert(c, m)
#endif

#if UINTPTR_MAX == 0xffffffffu && \
    (defined(__cplusplus) ||      \
     (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L))
ILBM_STATIC_ASSERT(offsetof(HostBitmap, width) == 0x0c, "HostBitmap.width");
ILBM_STATIC_ASSERT(offsetof(HostBitmap, height) == 0x10, "HostBitmap.height");
ILBM_STATIC_ASSERT(offsetof(HostBitmap, bitsPerPixel) == 0x14,
                   "HostBitmap.bitsPerPixel");
ILBM_STATIC_ASSERT(offsetof(HostBitmap, orientation) == 0x30,
                   "HostBitmap.orientation");
ILBM_STATIC_ASSERT(offsetof(HostBitmap, colorOrder) == 0x34,
                   "HostBitmap.colorOrder");
ILBM_STATIC_ASSERT(offsetof(LoadOptions, pageNumber) == 0x14,
                   "LoadOptions.pageNumber");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, formatCode) == 0x04,
                   "InfoRecord.formatCode");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, width) == 0x28, "InfoRecord.width");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, height) == 0x2c, "InfoRecord.height");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, bitsPerPixel) == 0x30,
                   "InfoRecord.bitsPerPixel");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, imageSize) == 0x38,
                   "InfoRecord.imageSize");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, compressionName) == 0x3c,
                   "InfoRecord.compressionName");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, orientation) == 0x64,
                   "InfoRecord.orientation");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, colorOrder) == 0x68,
                   "InfoRecord.colorOrder");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, pageNumber) == 0x6c,
                   "InfoRecord.pageNumber");
ILBM_STATIC_ASSERT(offsetof(InfoRecord, pageCount) == 0x70,
                   "InfoRecord.pageCount");
ILBM_STATIC_ASSERT(offsetof(InfoRequest, file) == 0x04, "InfoRequest.file");
ILBM_STATIC_ASSERT(offsetof(InfoRequest, info) == 0x08, "InfoRequest.info");
ILBM_STATIC_ASSERT(offsetof(InfoRequest, options) == 0x37c,
                   "InfoRequest.options");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, fileName) == 0x00,
                   "LoadRequest.fileName");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, bitmap) == 0x04, "LoadRequest.bitmap");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, rowCallback) == 0x0c,
                   "LoadRequest.rowCallback");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, callbackArg) == 0x10,
                   "LoadRequest.callbackArg");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, callbackData) == 0x58,
                   "LoadRequest.callbackData");
ILBM_STATIC_ASSERT(offsetof(LoadRequest, options) == 0x81c,
                   "LoadRequest.options");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, fileName) == 0x000,
                   "SaveRequest.fileName");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, bitmap) == 0x004,
                   "SaveRequest.bitmap");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, bitsPerPixel) == 0x008,
                   "SaveRequest.bitsPerPixel");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, formatCode) == 0x00c,
                   "SaveRequest.formatCode");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, flags) == 0x010, "SaveRequest.flags");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, rowParam1) == 0x014,
                   "SaveRequest.rowParam1");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, rowParam2) == 0x018,
                   "SaveRequest.rowParam2");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, beginRows) == 0x79d,
                   "SaveRequest.beginRows");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, endRows) == 0x7a1,
                   "SaveRequest.endRows");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, getRows) == 0x7a5,
                   "SaveRequest.getRows");
ILBM_STATIC_ASSERT(offsetof(SaveRequest, options) == 0xa87,
                   "SaveRequest.options");
ILBM_STATIC_ASSERT(offsetof(SaveOptions, flags) == 0x0c, "SaveOptions.flags");
ILBM_STATIC_ASSERT(offsetof(SaveOptions, pageNumber) == 0x14,
                   "SaveOptions.pageNumber");
ILBM_STATIC_ASSERT(offsetof(DeletePageRequest, fileName) == 0x00,
                   "DeletePageRequest.fileName");
ILBM_STATIC_ASSERT(offsetof(DeletePageRequest, pageNumber) == 0x04,
                   "DeletePageRequest.pageNumber");
#endif

#ifdef __cplusplus
}
#endif

#endif /* ILBMFILTER_ILBMFILTER_H */
