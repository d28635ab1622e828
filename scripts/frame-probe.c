/* Preloaded into the demo by scripts/soak.sh and scripts/valgrind.sh: counts
 * the frames the program presents (glXSwapBuffers on X11, eglSwapBuffers on
 * Wayland) and, at each count listed in NUBIVENT_PROBE_FRAMES (blank
 * separated, rising), appends "frames <n> rss_kib <resident KiB>" to the file
 * named by NUBIVENT_PROBE_REPORT. The program itself reads no environment
 * and knows nothing of this. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long framesShown;

static long residentKib(void)
{
  FILE* status = fopen("/proc/self/status", "r");
  char line[256];
  long kib = -1;
  if (status == NULL)
    return -1;
  while (fgets(line, sizeof line, status) != NULL)
    if (strncmp(line, "VmRSS:", 6) == 0) {
      kib = strtol(line + 6, NULL, 10);
      break;
    }
  fclose(status);
  return kib;
}

/* One more frame was presented: report it when it is a listed count. */
static void countFrame(void)
{
  const char* wanted = getenv("NUBIVENT_PROBE_FRAMES");
  const char* reportName = getenv("NUBIVENT_PROBE_REPORT");
  ++framesShown;
  if (wanted == NULL || reportName == NULL)
    return;
  for (char* next = (char*)wanted; *next != '\0';) {
    const unsigned long listed = strtoul(next, &next, 10);
    if (listed == framesShown) {
      FILE* report = fopen(reportName, "a");
      if (report != NULL) {
        fprintf(report, "frames %lu rss_kib %ld\n", framesShown, residentKib());
        fclose(report);
      }
      return;
    }
    if (listed > framesShown || listed == 0)
      return;
  }
}

typedef void (*GlxSwap)(void*, unsigned long);
typedef unsigned (*EglSwap)(void*, void*);

/* dlsym returns an object pointer; ISO C has no cast from it to a function
 * pointer, so the bytes are copied, as POSIX allows. */
static void* nextSymbol(const char* name, void* function, size_t size)
{
  void* symbol = dlsym(RTLD_NEXT, name);
  memcpy(function, &symbol, size);
  return symbol;
}

void glXSwapBuffers(void* display, unsigned long drawable)
{
  static GlxSwap real;
  if (real == NULL)
    nextSymbol("glXSwapBuffers", &real, sizeof real);
  real(display, drawable);
  countFrame();
}

unsigned eglSwapBuffers(void* display, void* surface)
{
  static EglSwap real;
  if (real == NULL)
    nextSymbol("eglSwapBuffers", &real, sizeof real);
  const unsigned result = real(display, surface);
  countFrame();
  return result;
}
