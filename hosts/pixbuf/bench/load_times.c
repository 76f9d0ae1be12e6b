/* load_times RUNS FILE...: loads each FILE RUNS times through
 * gdk_pixbuf_new_from_file (whatever loader gdk-pixbuf picks) and prints
 * the median and the fastest load in milliseconds. */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <stdio.h>
#include <stdlib.h>

static int compareTimes(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static int timeLoads(const char *file, int runs) {
  double *times = malloc(sizeof *times * (size_t)runs);
  if (!times) return 1;
  for (int i = 0; i < runs; ++i) {
    gint64 start = g_get_monotonic_time();
    GError *error = NULL;
    GdkPixbuf *pixbuf = gdk_pixbuf_new_from_file(file, &error);
    times[i] = (double)(g_get_monotonic_time() - start) / 1000.0;
    if (!pixbuf) {
      fprintf(stderr, "%s: %s\n", file, error->message);
      free(times);
      return 1;
    }
    g_object_unref(pixbuf);
  }
  qsort(times, (size_t)runs, sizeof *times, compareTimes);
  printf("%-40s median %7.3f ms  fastest %7.3f ms  (%d runs)\n", file,
         times[runs / 2], times[0], runs);
  free(times);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 3 || atoi(argv[1]) < 1) {
    fprintf(stderr, "usage: load_times RUNS FILE...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i)
    if (timeLoads(argv[i], atoi(argv[1])) != 0) return 1;
  return 0;
}
