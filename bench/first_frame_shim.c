/* Preloaded into xmas93 by measure-show.sh: reports the wall-clock moment of the first
 * present that shows a frame (the first SDL_RenderPresent after a texture was filled, or, on
 * the software path, the first update of the window's surface that holds a lit pixel), so the
 * start-up time can be measured from outside without a hook in the program, and how much of
 * it SDL spent setting up the display (SDL_Init, SDL_InitSubSystem, SDL_CreateWindow,
 * SDL_CreateRenderer). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

static int filled, reported;
static long long setupNs;

static long long Now(void) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

int SDL_Init(unsigned flags) {
  static int (*real)(unsigned);
  if (!real) real = (int (*)(unsigned))dlsym(RTLD_NEXT, "SDL_Init");
  const long long start = Now();
  const int result = real(flags);
  setupNs += Now() - start;
  return result;
}

int SDL_InitSubSystem(unsigned flags) {
  static int (*real)(unsigned);
  if (!real) real = (int (*)(unsigned))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
  const long long start = Now();
  const int result = real(flags);
  setupNs += Now() - start;
  return result;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags) {
  static void* (*real)(const char*, int, int, int, int, unsigned);
  if (!real) real = (void* (*)(const char*, int, int, int, int, unsigned))dlsym(RTLD_NEXT, "SDL_CreateWindow");
  const long long start = Now();
  void* result = real(title, x, y, w, h, flags);
  setupNs += Now() - start;
  return result;
}

void* SDL_CreateRenderer(void* window, int index, unsigned flags) {
  static void* (*real)(void*, int, unsigned);
  if (!real) real = (void* (*)(void*, int, unsigned))dlsym(RTLD_NEXT, "SDL_CreateRenderer");
  const long long start = Now();
  void* result = real(window, index, flags);
  setupNs += Now() - start;
  return result;
}

int SDL_UpdateTexture(void* texture, const void* rect, const void* pixels, int pitch) {
  static int (*real)(void*, const void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateTexture");
  filled = 1;
  return real(texture, rect, pixels, pitch);
}

void SDL_RenderPresent(void* renderer) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
  real(renderer);
  if (filled && !reported) {
    reported = 1;
    fprintf(stderr, "first-frame-shown-ns %lld sdl-display-setup-ns %lld\n", Now(), setupNs);
  }
}

/* The part of SDL_Surface this needs: flags, format, w, h, pitch, pixels. */
struct SurfaceStart {
  unsigned flags;
  void* format;
  int w, h, pitch;
  void* pixels;
};

static void ReportIfLit(void* window) {
  static void* (*getSurface)(void*);
  if (reported) return;
  if (!getSurface) getSurface = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GetWindowSurface");
  const struct SurfaceStart* surface = getSurface(window);
  if (!surface || !surface->pixels) return;
  for (int y = 0; y < surface->h; ++y) {
    const unsigned* row = (const unsigned*)((const char*)surface->pixels + (long)y * surface->pitch);
    for (int x = 0; x < surface->w; ++x)
      if (row[x] & 0xFFFFFF) {
        reported = 1;
        fprintf(stderr, "first-frame-shown-ns %lld sdl-display-setup-ns %lld\n", Now(), setupNs);
        return;
      }
  }
}

int SDL_UpdateWindowSurface(void* window) {
  static int (*real)(void*);
  if (!real) real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
  const int result = real(window);
  ReportIfLit(window);
  return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
  static int (*real)(void*, const void*, int);
  if (!real) real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
  const int result = real(window, rects, count);
  ReportIfLit(window);
  return result;
}
