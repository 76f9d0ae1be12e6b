/*
 * vxkernel: the stand-in host kernel. The filter sees only the ten services
 * of host/kernel_services.h; this header adds what a host program needs on
 * top: bitmaps with their own pixel storage and palette copy, and a fault API
 * for tests.
 *
 * Open semantics: flags 0 opens read-only, 2 read-write (the file must
 * exist), 0x102 read-write and creates a missing file. An existing file keeps
 * its contents on every open.
 *
 * File I/O is buffered per handle, in one 64 KiB window of the file. A write
 * that fits the window answers its count at once; its bytes reach the file
 * when the handle writes the window back: on a read or write elsewhere in the
 * file, on a cut, on close. When the system fails beneath the buffer:
 * - The failure is reported by the kernel call that meets it, with -1: a
 *   failed write-back by the read, write or cut that needed it. Bytes whose
 *   write-back failed stay in the window, to be written back by the next
 *   call that needs the window; while the system keeps failing (a full
 *   disk), every such call answers -1.
 * - A cut (a zero-byte write) writes back the buffered bytes below its
 *   position, then cuts the file there; buffered bytes at or beyond it are
 *   dropped, never written. When either step fails it answers -1 and
 *   changes nothing. So a cut at or below every byte that could not be
 *   written gets rid of them all, and the handle is clean again; a cut at
 *   the end of the file writes back everything and changes no length.
 * - A write of 64 KiB or more goes straight to the system; when that fails
 *   it answers -1, and part of it may be in the file.
 * - A read the system fails answers -1 and changes nothing.
 * - kernelClose writes back what is left and answers -1 when that or the
 *   system's close fails, 0 otherwise; the handle is gone either way, and so
 *   are bytes it could not write back. The services' contract leaves a
 *   close's answer open, so the filter never reads it: it writes everything
 *   back with a cut before it closes a file it changed, and a failure that
 *   only the close itself could report is not seen.
 * kernelSeek makes no system call and fails only for positions out of
 * range.
 *
 * The contrary kernel (library vxkernel_contrary, built from the same
 * sources with VXKERNEL_CONTRARY, with the same file name and soname in a
 * folder of its own) keeps every promise of host/kernel_services.h and
 * chooses the other way wherever they leave a choice open: an open with
 * 0x102 empties an existing file; nothing is buffered, every write goes
 * straight to the system (and so does its failure); handles are large
 * numbers (2^30 and up) in no order, never handed out twice; kernelClose
 * answers -1 when it succeeded and -2 when the system's close failed; a
 * freed block is overwritten before it goes back; the gray ramp rounds to
 * the nearest level instead of down. vxKernelChoices tells which kernel a
 * program runs on.
 */
#ifndef VXKERNEL_VXKERNEL_H
#define VXKERNEL_VXKERNEL_H

#include <stdint.h>

#include "ilbmfilter/ilbmfilter.h"
#include "ilbmfilter/kernel_services.h"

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
/* Faults beneath the buffer, for the kernel's own calls to the system (on
 * every platform): armed for the nth call (1-based, counted from the arming)
 * of one operation and fired once. Writes are every write-back and every
 * write that bypasses the window; each kind counts the calls of its own
 * operation (both write kinds count writes). */
typedef enum VxOsFaultKind {
  VX_OS_FAULT_NONE = 0,
  VX_OS_FAULT_WRITE_PART = 1, /* half the bytes are written, then the disk
                                 is full: what a disk filling up does */
  VX_OS_FAULT_WRITE_FULL = 2, /* the disk is full: nothing is written */
  VX_OS_FAULT_READ = 3,       /* an I/O error: nothing is read */
  VX_OS_FAULT_TRUNCATE = 4,   /* the cut fails; the length stays */
  VX_OS_FAULT_CLOSE = 5       /* the close reports an error, though the file
                                 is closed and every byte written */
} VxOsFaultKind;

VX_API void VX_CALL vxOsFaultArm(VxOsFaultKind kind, int32_t nth);
VX_API void VX_CALL vxOsFaultClear(void);
/* 1 once the armed fault beneath the buffer has fired. */
VX_API int32_t VX_CALL vxOsFaultFired(void);

/* The choices of this kernel where the services leave them open: the
 * VX_CHOICE_ bits that hold (see above). */
#define VX_CHOICE_BUFFERS_WRITES 0x1     /* writes wait in a window */
#define VX_CHOICE_CREATE_KEEPS_BYTES 0x2 /* 0x102 keeps an existing file */
#define VX_CHOICE_SCATTERS_HANDLES 0x4   /* large handles, in no order */
#define VX_CHOICE_POISONS_FREED 0x8      /* freed blocks are overwritten */
#define VX_CHOICE_GRAY_ROUNDS_TO_NEAREST 0x10
VX_API int32_t VX_CALL vxKernelChoices(void);

/* Blocks from kernelAlloc not yet given back. */
VX_API int32_t VX_CALL vxLiveAllocations(void);
/* Handles open now. */
VX_API int32_t VX_CALL vxOpenHandles(void);

#ifdef __cplusplus
}
#endif

#endif /* VXKERNEL_VXKERNEL_H */
