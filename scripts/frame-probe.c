/* Preloaded into the demo (or a benchmark loop) by scripts/soak.sh,
 * scripts/valgrind.sh and the window tests; the program itself reads no
 * environment and knows nothing of this.
 *
 * It counts every frame the program presents, whichever way: glXSwapBuffers
 * and glXCopySubBufferMESA (a frame that presents only some rows) on X11,
 * eglSwapBuffers and its damage variants on EGL. At each count listed in
 * NUBIVENT_PROBE_FRAMES (blank separated, rising) it appends
 * "frames <n> rss_kib <resident KiB>" to the file named by
 * NUBIVENT_PROBE_REPORT; when the program ends normally having presented
 * frames, "presented <n> <program name>" (processes the program starts are
 * preloaded too; they present none and say nothing).
 * With NUBIVENT_PROBE_SWAP_INTERVALS=1, every swap interval the program
 * hands to glXSwapIntervalEXT, glXSwapIntervalMESA or eglSwapInterval is
 * appended as "swap_interval <n>", and the probe offers GLX_EXT_swap_control
 * where the driver has none (Mesa's software GLX under Xvfb) and takes the
 * interval itself, so that where it goes can be seen.
 *
 * The toolkit calls the window system's functions by their names; the
 * program's own GL code calls them through libepoxy's dispatch pointers,
 * which libepoxy fills from the driver and not through the symbols a
 * preloaded library can replace. Those pointers are public data of
 * libepoxy: the probe puts its own functions in them, and puts them back
 * whenever libepoxy has resolved the real one in their place. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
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

static void reportLine(const char* line)
{
  const char* reportName = getenv("NUBIVENT_PROBE_REPORT");
  FILE* report;
  if (reportName == NULL)
    return;
  report = fopen(reportName, "a");
  if (report == NULL)
    return;
  fputs(line, report);
  fclose(report);
}

/* One more frame was presented: report it when it is a listed count. */
static void countFrame(void)
{
  const char* wanted = getenv("NUBIVENT_PROBE_FRAMES");
  ++framesShown;
  if (wanted == NULL)
    return;
  for (char* next = (char*)wanted; *next != '\0';) {
    const unsigned long listed = strtoul(next, &next, 10);
    if (listed == framesShown) {
      char line[96];
      snprintf(line, sizeof line, "frames %lu rss_kib %ld\n", framesShown, residentKib());
      reportLine(line);
      return;
    }
    if (listed > framesShown || listed == 0)
      return;
  }
}

static int offersSwapControl(void);

static void recordInterval(long interval)
{
  char line[64];
  if (!offersSwapControl())
    return;
  snprintf(line, sizeof line, "swap_interval %ld\n", interval);
  reportLine(line);
}

__attribute__((destructor)) static void reportTotal(void)
{
  char line[64];
  /* A program that presented nothing leaves the report as it was. */
  if (framesShown == 0)
    return;
  snprintf(line, sizeof line, "presented %lu %s\n", framesShown, program_invocation_short_name);
  reportLine(line);
}

static int offersSwapControl(void)
{
  const char* offered = getenv("NUBIVENT_PROBE_SWAP_INTERVALS");
  return offered != NULL && strcmp(offered, "1") == 0;
}

/* dlsym returns an object pointer; ISO C has no cast from it to a function
 * pointer, so the bytes are copied, as POSIX allows. */
static void* nextSymbol(const char* name, void* function, size_t size)
{
  void* symbol = dlsym(RTLD_NEXT, name);
  memcpy(function, &symbol, size);
  return symbol;
}

/* --- Called by name (the toolkit) ------------------------------------------ */

typedef void (*GlxSwap)(void*, unsigned long);
typedef unsigned (*EglSwap)(void*, void*);
typedef unsigned (*EglSwapDamage)(void*, void*, const int*, int);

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

unsigned eglSwapBuffersWithDamageKHR(void* display, void* surface, const int* rects, int count)
{
  static EglSwapDamage real;
  if (real == NULL)
    nextSymbol("eglSwapBuffersWithDamageKHR", &real, sizeof real);
  const unsigned result = real != NULL ? real(display, surface, rects, count) : 0;
  countFrame();
  return result;
}

unsigned eglSwapBuffersWithDamageEXT(void* display, void* surface, const int* rects, int count)
{
  static EglSwapDamage real;
  if (real == NULL)
    nextSymbol("eglSwapBuffersWithDamageEXT", &real, sizeof real);
  const unsigned result = real != NULL ? real(display, surface, rects, count) : 0;
  countFrame();
  return result;
}

/* --- Called through libepoxy's pointers (the program's own GL code) -------- */

/* Weak: a program without libepoxy leaves them null. */
extern void (*epoxy_glXSwapBuffers)(void*, unsigned long) __attribute__((weak));
extern void (*epoxy_glXCopySubBufferMESA)(void*, unsigned long, int, int, int, int)
    __attribute__((weak));
extern void (*epoxy_glXSwapIntervalEXT)(void*, unsigned long, int) __attribute__((weak));
extern int (*epoxy_glXSwapIntervalMESA)(unsigned) __attribute__((weak));
extern const char* (*epoxy_glXQueryExtensionsString)(void*, int)__attribute__((weak));
extern unsigned (*epoxy_eglSwapBuffers)(void*, void*) __attribute__((weak));
extern unsigned (*epoxy_eglSwapInterval)(void*, int) __attribute__((weak));

/* Each wrapper calls what the pointer held before it, through the pointer:
 * at first libepoxy's resolver, which resolves only while the pointer holds
 * it, then puts the driver's function in the pointer and calls it. The
 * wrapper then keeps what the pointer holds for its next calls and puts
 * itself back. */
#define THROUGH_EPOXY(pointer, saved, self, call)                                                  \
  do {                                                                                             \
    (pointer) = (saved);                                                                           \
    call;                                                                                          \
    (saved) = (pointer);                                                                           \
    (pointer) = (self);                                                                            \
  } while (0)

static void (*realGlxSwap)(void*, unsigned long);
static void probeGlxSwap(void* display, unsigned long drawable)
{
  THROUGH_EPOXY(epoxy_glXSwapBuffers, realGlxSwap, probeGlxSwap,
                epoxy_glXSwapBuffers(display, drawable));
  countFrame();
}

static void (*realCopySubBuffer)(void*, unsigned long, int, int, int, int);
static void probeCopySubBuffer(void* display, unsigned long drawable, int x, int y, int width,
                               int height)
{
  THROUGH_EPOXY(epoxy_glXCopySubBufferMESA, realCopySubBuffer, probeCopySubBuffer,
                epoxy_glXCopySubBufferMESA(display, drawable, x, y, width, height));
  countFrame();
}

/* Set once the probe has offered swap control that the driver lacks. */
static int offeredByProbe;

static const char* (*realGlxExtensions)(void*, int);
static const char* probeGlxExtensions(void* display, int screen)
{
  static char offered[8192];
  const char* real = NULL;
  THROUGH_EPOXY(epoxy_glXQueryExtensionsString, realGlxExtensions, probeGlxExtensions,
                real = epoxy_glXQueryExtensionsString(display, screen));
  if (!offersSwapControl() || real == NULL || strstr(real, "GLX_EXT_swap_control") != NULL ||
      strlen(real) + 32 > sizeof offered)
    return real;
  snprintf(offered, sizeof offered, "%s GLX_EXT_swap_control ", real);
  offeredByProbe = 1;
  return offered;
}

static void (*realGlxIntervalExt)(void*, unsigned long, int);
static void probeGlxIntervalExt(void* display, unsigned long drawable, int interval)
{
  recordInterval(interval);
  /* Offered by the probe alone, the call goes no further. */
  if (offeredByProbe)
    return;
  THROUGH_EPOXY(epoxy_glXSwapIntervalEXT, realGlxIntervalExt, probeGlxIntervalExt,
                epoxy_glXSwapIntervalEXT(display, drawable, interval));
}

static int (*realGlxIntervalMesa)(unsigned);
static int probeGlxIntervalMesa(unsigned interval)
{
  int result = 0;
  recordInterval((long)interval);
  THROUGH_EPOXY(epoxy_glXSwapIntervalMESA, realGlxIntervalMesa, probeGlxIntervalMesa,
                result = epoxy_glXSwapIntervalMESA(interval));
  return result;
}

static unsigned (*realEglSwap)(void*, void*);
static unsigned probeEglSwap(void* display, void* surface)
{
  unsigned result = 0;
  THROUGH_EPOXY(epoxy_eglSwapBuffers, realEglSwap, probeEglSwap,
                result = epoxy_eglSwapBuffers(display, surface));
  countFrame();
  return result;
}

static unsigned (*realEglInterval)(void*, int);
static unsigned probeEglInterval(void* display, int interval)
{
  unsigned result = 0;
  recordInterval(interval);
  THROUGH_EPOXY(epoxy_eglSwapInterval, realEglInterval, probeEglInterval,
                result = epoxy_eglSwapInterval(display, interval));
  return result;
}

#define WRAP_EPOXY(pointer, saved, self)                                                           \
  if (&(pointer) != NULL) {                                                                        \
    (saved) = (pointer);                                                                           \
    (pointer) = (self);                                                                            \
  }

__attribute__((constructor)) static void wrapEpoxy(void)
{
  WRAP_EPOXY(epoxy_glXSwapBuffers, realGlxSwap, probeGlxSwap);
  WRAP_EPOXY(epoxy_glXCopySubBufferMESA, realCopySubBuffer, probeCopySubBuffer);
  WRAP_EPOXY(epoxy_glXQueryExtensionsString, realGlxExtensions, probeGlxExtensions);
  WRAP_EPOXY(epoxy_glXSwapIntervalEXT, realGlxIntervalExt, probeGlxIntervalExt);
  WRAP_EPOXY(epoxy_glXSwapIntervalMESA, realGlxIntervalMesa, probeGlxIntervalMesa);
  WRAP_EPOXY(epoxy_eglSwapBuffers, realEglSwap, probeEglSwap);
  WRAP_EPOXY(epoxy_eglSwapInterval, realEglInterval, probeEglInterval);
}
