// The true-colour IFF forms the hosts' reader decodes (kind_scan.h): FORM
// RGBN and RGB8, whose BODY holds run-length coded pixels of 12 and 24 bits,
// and FORM DEEP, chunky pixels of 8-bit elements (red, green, blue, and
// alpha or others) raw or ByteRun1 coded. Rows go to the sink as Rgb8, or
// Rgba8 for a DEEP with alpha; memory is a row or two and the work bounded
// by the pixels made and the bytes read.
#ifndef HOSTSIDE_TRUE_COLOUR_FORMS_H
#define HOSTSIDE_TRUE_COLOUR_FORMS_H

#include "hostside/driver/page_info.h"
#include "hostside/iff/iff_file.h"
#include "hostside/kinds/kind_scan.h"
#include "hostside/pixels/picture.h"

bool isTrueColourForm(IffKind kind);

// Throws HostError as checkKindLoadable does (kind_load.h), for the header
// chunks these forms need (BMHD and BODY; DGBL, DPEL and DBOD), their
// sizes, and the codings and elements the reader does not decode.
void checkTrueColourForm(const KindPicture &picture);

// The fields of `info` kindPageInfo cannot tell for these forms: the bits
// a pixel holds and the coding's name.
void describeTrueColourForm(const KindPicture &picture, PageInfo &info);

// Decodes the picture into `sink` as loadKind does; `opaque` drops a DEEP's
// alpha. The genlock bit of RGBN and RGB8 pixels is not shown: the colour
// stored beside it is.
void loadTrueColourForm(const IffFile &file, const KindPicture &picture,
                        RowSink &sink, bool opaque);

#endif
