/*
 * vxkernel: the stand-in host kernel. The filter sees only the ten services
 * of host/kernel_services.h; this header adds what a host program needs on
 * top: bitmaps with their own pixel storage and palette copy, and a fault API
 * for tests.
 *
 * Open semantics: flags 0 opens read-only, 2 read-write (the file must
 * exist), 0x102 read-write and creates a missing file. An existing file keeps
 * its contents on every open. File I/O is buffered per handle.
 */
#ifndef VXKERNEL_VXKERNEL_H
#define VXKERNEL_VXKERNEL_H

#include <stdint.h>

#include "host/kernel_services.h"
#include "ilbmfilter/ilbmfilter.h"

#ifdef __cplusplus
extern "C" {
#endif

/* bitmapTag of every bitmap made by vxBitmapCreate. */
#define VX_BITMAP_TAG 0x56584d42 /* "VXMB" */

/* A host bitmap: the module-visible record first, the kernel's part after. */
typedef struct VxBitmap {
  HostBitmap base;
  uint8_t *pixels;       /* height rows of rowBytes, or null */
  int32_t rowBytes;      /* 4-byte-aligned pixel row */
  PaletteEntry *palette; /* the copy taken by kernelSetPalette, or null */
  int32_t paletteCount;
} VxBitmap;

/* A new bitmap, with zeroed pixel storage when withPixels is non-zero; null
 * when the size is out of range or memory runs out. orientation starts at 1
 * (top row first). */
VX_API VxBitmap *VX_CALL vxBitmapCreate(int32_t width, int32_t height,
                                        int32_t bitsPerPixel,
                                        int32_t withPixels);
VX_API void VX_CALL vxBitmapDestroy(VxBitmap *bitmap);
/* Row y of the bitmap's storage as it lies now, or null. */
VX_API uint8_t *VX_CALL vxBitmapRow(VxBitmap *bitmap, int32_t y);

/* ---- Test-only fault API -------------------------------------------------
 * A fault is armed for the nth call (1-based, counted from the arming) of one
 * service and fires once. */
typedef enum VxFaultKind {
  VX_FAULT_NONE = 0,
  VX_FAULT_ALLOC = 1,      /* kernelAlloc returns null */
  VX_FAULT_READ_FAIL = 2,  /* kernelRead returns -1 */
  VX_FAULT_READ_SHORT = 3, /* kernelRead delivers half of what it could */
  VX_FAULT_WRITE_FAIL = 4, /* kernelWrite returns -1 and writes nothing */
  VX_FAULT_WRITE_SHORT = 5 /* kernelWrite writes half and returns that */
} VxFaultKind;

VX_API void VX_CALL vxFaultArm(VxFaultKind kind, int32_t nth);
VX_API void VX_CALL vxFaultClear(void);
/* 1 once the armed fault has fired. */
VX_API int32_t VX_CALL vxFaultFired(void);
/* Blocks from kernelAlloc not yet given back. */
VX_API int32_t VX_CALL vxLiveAllocations(void);
/* Handles open now. */
VX_API int32_t VX_CALL vxOpenHandles(void);

#ifdef __cplusplus
}
#endif

#endif /* VXKERNEL_VXKERNEL_H */
