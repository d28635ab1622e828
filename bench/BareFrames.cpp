// The floor of the frame rate: a raw GLX window from Xlib, no toolkit, drawing
// what the main form draws, as fast as it can. Its options are those of every
// bare loop (bench/BareLoop.h).
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "bench/BareLoop.h"
#include "frame/FormDescription.h"
#include "hosts/linux/SwapControl.h"

#include <stdexcept>

namespace {

// The display, the window and the context, released in the reverse order.
class GlxWindow final : public BareWindow {
public:
  GlxWindow(int width, int height)
  {
    // A constructor that throws gets no destructor call, so what open had made by then is released
    // here before the error goes on.
    try {
      open(width, height);
    } catch (...) {
      release();
      throw;
    }
  }

  ~GlxWindow() override { release(); }

  GlxWindow(const GlxWindow&) = delete;
  GlxWindow& operator=(const GlxWindow&) = delete;

  // Presents the frame and serves what the server sent meanwhile, as any
  // program with a window has to.
  void Swap() override
  {
    glXSwapBuffers(display, window);
    // XPending lets the loop stop at an empty queue, where XNextEvent alone would block; the
    // events themselves are dropped.
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }

  void Settle() override { XSync(display, False); }

private:
  void open(int width, int height)
  {
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
      throw std::runtime_error("cannot open the X display");
    constexpr FormDescription::PixelFormatBits bits = FormDescription::kPixelFormat;
    // clang-format off
    const int attributes[] = {
        GLX_X_RENDERABLE, True,
        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_RED_SIZE, bits.Red, GLX_GREEN_SIZE, bits.Green, GLX_BLUE_SIZE, bits.Blue,
        GLX_ALPHA_SIZE, bits.Alpha,
        GLX_DEPTH_SIZE, bits.Depth, GLX_STENCIL_SIZE, bits.Stencil,
        GLX_DOUBLEBUFFER, bits.DoubleBuffered ? True : False,
        None,
    };
    // clang-format on
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr || count == 0)
      throw std::runtime_error("no GLX frame buffer configuration fits");
    // The array is freed at once, but the configuration copied out of it is a handle that stays
    // usable.
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr)
      throw std::runtime_error("the GLX configuration has no visual");

    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    // The visual may differ from the root's, so the window needs a colormap made for that visual,
    // or the server refuses it with BadMatch.
    windowAttributes.colormap = colormap =
        XCreateColormap(display, root, visual->visual, AllocNone);
    // StructureNotifyMask brings the MapNotify that the loop below waits for; without it that loop
    // would never end.
    windowAttributes.event_mask = StructureNotifyMask | ExposureMask;
    window =
        XCreateWindow(display, root, 0, 0, unsigned(width), unsigned(height), 0, visual->depth,
                      InputOutput, visual->visual, CWColormap | CWEventMask, &windowAttributes);
    XFree(visual);
    XStoreName(display, window, "Nubivent bare loop");

    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (context == nullptr)
      throw std::runtime_error("cannot create a GLX context");
    XMapWindow(display, window);
    // Mapping is asynchronous, so the window is waited for before the context is bound to it;
    // other events on the way are discarded.
    for (XEvent event;;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify)
        break;
    }
    if (!glXMakeContextCurrent(display, window, window, context))
      throw std::runtime_error("cannot make the GLX context current");
    SetCurrentSwapInterval(0);
  }

  // Works on a half-opened window too: a null or zero member was never made and is skipped. The
  // display goes last, because the other calls need it, and clearing it makes a second call return
  // at once.
  void release()
  {
    if (display == nullptr)
      return;
    if (context != nullptr) {
      // A context still current is not destroyed until it is let go, so it is unbound first.
      glXMakeContextCurrent(display, 0, 0, nullptr);
      glXDestroyContext(display, context);
    }
    if (window != 0)
      XDestroyWindow(display, window);
    if (colormap != 0)
      XFreeColormap(display, colormap);
    XCloseDisplay(display);
    display = nullptr;
  }

  Display* display = nullptr;
  Window window = 0;
  Colormap colormap = 0;
  GLXContext context = nullptr;
};

int run(const Arguments& arguments)
{
  // The geometry is read first, so a bad --size throws before the display is opened; the window
  // outlives the loop that draws in it.
  const BareGeometry geometry = ReadBareGeometry(arguments);
  PrepareBareHeap(arguments);
  GlxWindow window(geometry.WindowWidth, geometry.WindowHeight);
  return RunBareLoop(arguments, geometry, window);
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_bare_frames", argc, argv, run);
}
