/* A program that defines kernelOpen and fltLoad of its own, as a host of
 * another filter might: the ILBM loader must still load through its own
 * private copies and never call these. Writes a small picture to argv[1],
 * loads it through gdk-pixbuf and checks two pixels. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdint.h>
#include <stdio.h>

static int ownCalls;

int32_t kernelOpen(const char *fileName, int32_t flags, int32_t permission) {
  (void)fileName, (void)flags, (void)permission;
  ++ownCalls;
  return -1;
}

int32_t fltLoad(void *request) {
  (void)request;
  ++ownCalls;
  return -1;
}

/* 16 x 1, one plane, black and gray 0x11; pixels 3 and 7 (and 11, 15) set. */
static const unsigned char kPicture[] = {
    'F',  'O',  'R', 'M', 0,   0,   0,  0x38, 'I', 'L', 'B',  'M', 'B',
    'M',  'H',  'D', 0,   0,   0,   20, 0,    16,  0,   1,    0,   0,
    0,    0,    1,   0,   0,   0,   0,  0,    1,   1,   0,    16,  0,
    1,    'C',  'M', 'A', 'P', 0,   0,  0,    6,   0,   0,    0,   0x11,
    0x11, 0x11, 'B', 'O', 'D', 'Y', 0,  0,    0,   2,   0x11, 0x11};

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  FILE *file = fopen(argv[1], "wb");
  if (!file || fwrite(kPicture, sizeof kPicture, 1, file) != 1 || fclose(file))
    return 2;
  GError *error = NULL;
  GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(argv[1], &error);
  if (!pixbuf) {
    fprintf(stderr, "not loaded: %s\n", error ? error->message : "?");
    return 1;
  }
  const guchar *row = gdk_pixbuf_read_pixels(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf);
  int ok = row[0] == 0 && row[3 * channels] == 0x11 && ownCalls == 0;
  fprintf(stderr, "pixel 0: %d, pixel 3: %d, calls of our own: %d\n", row[0],
          row[3 * channels], ownCalls);
  g_object_unref(pixbuf);
  remove(argv[1]);
  return ok ? 0 : 1;
}
