/* Watches the X display for the first top-level window with a given name
 * and records what its top-left corner shows from the moment it is mapped:
 * the pixel is read straight from the X server every millisecond, and each
 * change is printed as one JSON line {"at": <wall-clock ms>, "rgb": [r,g,b]}.
 * The first line is the window's very first frame, drawn before any page
 * content can exist. Prints "watching" once it listens, so the caller can
 * start the program afterwards; runs until it is ended.
 * Usage: e2e_first_frames <window name> */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>
#include <sys/time.h>
#include <time.h>

static double now_ms(void) {
  struct timeval tv;
  gettimeofday(&tv, NULL);
  return tv.tv_sec * 1000.0 + tv.tv_usec / 1000.0;
}

static int has_name(Display *display, Window window, const char *name) {
  char *got = NULL;
  int same = XFetchName(display, window, &got) && got && strcmp(got, name) == 0;
  if (got) XFree(got);
  return same;
}

static unsigned long corner_pixel(Display *display, Window window, int *ok) {
  XImage *image = XGetImage(display, window, 2, 2, 1, 1, AllPlanes, ZPixmap);
  if (!image) {
    *ok = 0;
    return 0;
  }
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  *ok = 1;
  return pixel;
}

static int ignore_errors(Display *display, XErrorEvent *event) {
  (void)display;
  (void)event;
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: e2e_first_frames <window name>\n");
    return 2;
  }
  /* The display may refuse connections for a moment while it resets after
   * its last client left; give it a few seconds. */
  Display *display = NULL;
  const struct timespec retry = {0, 50000000};
  for (int attempt = 0; !display && attempt < 100; ++attempt) {
    display = XOpenDisplay(NULL);
    if (!display) nanosleep(&retry, NULL);
  }
  if (!display) {
    fprintf(stderr, "no X display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Window root = DefaultRootWindow(display);
  XSelectInput(display, root, SubstructureNotifyMask);
  XSync(display, False);
  printf("watching\n");
  fflush(stdout);

  Window target = 0;
  while (!target) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == MapNotify && has_name(display, event.xmap.window, argv[1])) target = event.xmap.window;
  }
  Visual *visual = DefaultVisual(display, DefaultScreen(display));
  long last = -1;
  const struct timespec pause = {0, 1000000};
  for (;;) {
    int ok = 0;
    unsigned long pixel = corner_pixel(display, target, &ok);
    if (ok && (long)pixel != last) {
      last = (long)pixel;
      printf("{\"at\":%.3f,\"rgb\":[%lu,%lu,%lu]}\n", now_ms(), (pixel & visual->red_mask) >> 16,
             (pixel & visual->green_mask) >> 8, pixel & visual->blue_mask);
      fflush(stdout);
    }
    nanosleep(&pause, NULL);
  }
}
