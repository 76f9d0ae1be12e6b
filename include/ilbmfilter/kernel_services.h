/*
 * The host kernel's services: the only file, memory and bitmap functions the
 * filter calls. The kernel exports them by number; handles, sizes, counts and
 * positions are int32. On Windows the filter reaches them through an import
 * library that names only the numbers (kernel/vxkernel.def).
 */
#ifndef ILBMFILTER_KERNEL_SERVICES_H
#define ILBMFILTER_KERNEL_SERVICES_H

#include <stdint.h>

#include "ilbmfilter/ilbmfilter.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The kernel's calling convention: cdecl, like the filter's (ILBM_CALL). */
#if defined(_WIN32)
#define VX_CALL __cdecl
#else
#define VX_CALL
#endif

#if defined(VXKERNEL_BUILD)
#if defined(_WIN32)
#define VX_API __declspec(dllexport)
#else
#define VX_API __attribute__((visibility("default")))
#endif
#else
#define VX_API
#endif

/* kernelOpen flags and permissions (the platform's low-level open values). */
#define KERNEL_OPEN_READ 0x0
#define KERNEL_OPEN_UPDATE 0x2 /* read and write; the file must exist */
/* 0x102: whether it empties an existing file is the kernel's choice. */
#define KERNEL_OPEN_CREATE 0x102 /* read and write; created when missing */
#define KERNEL_PERMISSION_READ 0x100
#define KERNEL_PERMISSION_WRITE 0x80

/* kernelSeek origins */
#define KERNEL_SEEK_SET 0
#define KERNEL_SEEK_CUR 1
#define KERNEL_SEEK_END 2

/* 189: a handle (any other value: no order, no range), or -1. */
VX_API int32_t VX_CALL kernelOpen(const char *fileName, int32_t flags,
                                  int32_t permission);
/* 188: releases the handle. What it answers is the kernel's choice: the
 * filter never reads it, so a failure only the close could report is not
 * seen (the filter writes everything back with a cut first, and checks
 * that). */
VX_API int32_t VX_CALL kernelClose(int32_t file);
/* 190: bytes read, fewer than count only at the end of the file; 0 at the
 * end, -1 on error (where it leaves the position is not promised). */
VX_API int32_t VX_CALL kernelRead(int32_t file, void *buffer, int32_t count);
/* 192: bytes written; a count of 0 cuts the file at the current position. */
VX_API int32_t VX_CALL kernelWrite(int32_t file, const void *buffer,
                                   int32_t count);
/* 191: the new absolute position, or -1. Positions past the end are allowed;
 * a later write leaves zero bytes in the gap. */
VX_API int32_t VX_CALL kernelSeek(int32_t file, int32_t offset, int32_t origin);
/* 282: zero-filled memory, or null. */
VX_API void *VX_CALL kernelAlloc(int32_t size);
/* 283: null is ignored. */
VX_API void VX_CALL kernelFree(void *block);
/* 126: the bitmap takes its own copy of count entries; 1 on success. */
VX_API int32_t VX_CALL kernelSetPalette(HostBitmap *bitmap,
                                        const PaletteEntry *palette,
                                        int32_t count);
/* 162: a new gray ramp of 2^bits entries (release with kernelFree), or null.
 * Its levels are the kernel's choice. */
VX_API PaletteEntry *VX_CALL kernelGrayPalette(int32_t bits);
/* 221: reorders the bitmap's rows in place to the given orientation. */
VX_API void VX_CALL kernelSetOrientation(void *unused, HostBitmap *bitmap,
                                         int32_t bitmapTag,
                                         int32_t orientation);

#ifdef __cplusplus
}
#endif

#endif /* ILBMFILTER_KERNEL_SERVICES_H */
