// The floor of the frame rate: a raw GLX window from Xlib, no toolkit, drawing
// what the main form draws, as fast as it can.
//
//   --size WxH       the window (default 800x680)
//   --strip N        rows of the image below the window's bottom edge
//                    (default 0: the window shows the whole image)
//   --model 0|1|2    sky mesh, quad, torus
//   --warmup S --seconds S   frames are counted over S seconds after the warm-up
//   --dump FILE      instead: a frozen clock, three frames, and the window's
//                    image written to FILE as a binary PPM
//   --data DIR       the folder with font.tga, font.fnt and shader/
//   --default-heap   leave glibc's heap as it is instead of padding it as the
//                    program does
//
// Reports "frames N", "seconds S" and "rss_kb N" on standard output.
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#include "bench/BenchSupport.h"
#include "platform/Clock.h"
#include "shell/FormDescription.h"
#include "shell/FrameHeap.h"
#include "shell/Renderer.h"

#include <clocale>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counter stands still: every frame lasts 0 s, so the clouds and the frame
// rate line are the same in every run.
class FrozenClock final : public IClock {
public:
  std::int64_t Frequency() const override { return 1'000'000'000; }
  std::int64_t Counter() const override { return 0; }
};

// The display, the window and the context, released in the reverse order.
class GlxWindow {
public:
  GlxWindow(int width, int height)
  {
    try {
      open(width, height);
    } catch (...) {
      release();
      throw;
    }
  }

  ~GlxWindow() { release(); }

  GlxWindow(const GlxWindow&) = delete;
  GlxWindow& operator=(const GlxWindow&) = delete;

  // Presents the frame and serves what the server sent meanwhile, as any
  // program with a window has to.
  void Swap()
  {
    glXSwapBuffers(display, window);
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }

  // The window's contents as the server shows them, top row first, RGB.
  std::vector<unsigned char> Grab(int width, int height) const
  {
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes,
                              ZPixmap);
    if (image == nullptr)
      throw std::runtime_error("cannot read the window back");
    const auto channel = [](unsigned long pixel, unsigned long mask) {
      return (unsigned char)((pixel & mask) >> __builtin_ctzl(mask));
    };
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(width) * std::size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned long pixel = XGetPixel(image, x, y);
        rgb.push_back(channel(pixel, image->red_mask));
        rgb.push_back(channel(pixel, image->green_mask));
        rgb.push_back(channel(pixel, image->blue_mask));
      }
    }
    XDestroyImage(image);
    return rgb;
  }

private:
  void open(int width, int height)
  {
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
      throw std::runtime_error("cannot open the X display");
    // The form's pixel format: 8-bit red, green and blue, no alpha, depth 24,
    // no stencil, double buffered.
    const int attributes[] = {GLX_X_RENDERABLE, True, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8,
                              GLX_BLUE_SIZE, 8, GLX_ALPHA_SIZE, 0, GLX_DEPTH_SIZE, 24,
                              GLX_STENCIL_SIZE, 0, GLX_DOUBLEBUFFER, True, None};
    int count = 0;
    GLXFBConfig* configs =
        glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (configs == nullptr || count == 0)
      throw std::runtime_error("no GLX frame buffer configuration fits");
    const GLXFBConfig config = configs[0];
    XFree(configs);
    XVisualInfo* visual = glXGetVisualFromFBConfig(display, config);
    if (visual == nullptr)
      throw std::runtime_error("the GLX configuration has no visual");

    const Window root = RootWindow(display, visual->screen);
    XSetWindowAttributes windowAttributes{};
    windowAttributes.colormap = colormap = XCreateColormap(display, root, visual->visual, AllocNone);
    windowAttributes.event_mask = StructureNotifyMask | ExposureMask;
    window = XCreateWindow(display, root, 0, 0, unsigned(width), unsigned(height), 0,
                           visual->depth, InputOutput, visual->visual,
                           CWColormap | CWEventMask, &windowAttributes);
    XFree(visual);
    XStoreName(display, window, "Nubivent bare loop");

    context = glXCreateNewContext(display, config, GLX_RGBA_TYPE, nullptr, True);
    if (context == nullptr)
      throw std::runtime_error("cannot create a GLX context");
    XMapWindow(display, window);
    for (XEvent event; ;) {
      XNextEvent(display, &event);
      if (event.type == MapNotify)
        break;
    }
    if (!glXMakeContextCurrent(display, window, window, context))
      throw std::runtime_error("cannot make the GLX context current");
    const int screen = DefaultScreen(display);
    if (epoxy_has_glx_extension(display, screen, "GLX_EXT_swap_control"))
      glXSwapIntervalEXT(display, window, 0);
    else if (epoxy_has_glx_extension(display, screen, "GLX_MESA_swap_control"))
      glXSwapIntervalMESA(0);
  }

  void release()
  {
    if (display == nullptr)
      return;
    if (context != nullptr) {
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

void writePpm(const std::string& fileName, int width, int height,
              const std::vector<unsigned char>& rgb)
{
  std::ofstream file(fileName, std::ios::binary);
  file << "P6\n" << width << ' ' << height << "\n255\n";
  file.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
  if (!file)
    throw std::runtime_error("cannot write " + fileName);
}

int run(const Arguments& arguments)
{
  int width = 800, height = 680;
  if (std::sscanf(arguments.Text("size", "800x680").c_str(), "%dx%d", &width, &height) != 2)
    throw std::invalid_argument("--size wants WxH");
  const int strip = int(arguments.Number("strip", 0));
  const auto model = std::uint16_t(arguments.Number("model", 0));
  const std::string dump = arguments.Text("dump", "");
  const std::string dataDir = arguments.Text("data", NUBIVENT_BENCH_DATA_DIR);
  if (!arguments.Flag("default-heap"))
    KeepHeapForFrames();

  const SteadyClock steady;
  const FrozenClock frozen;
  TTimerSystem timer(dump.empty() ? static_cast<const IClock&>(steady) : frozen);
  GlxWindow window(width, height);
  auto scene = std::make_unique<Renderer>();
  if (scene->Start(dataDir) != Renderer::StartResult::Ready)
    throw std::runtime_error("the driver lacks the assembly-program extensions");
  scene->BuildSky();
  scene->ModelIndex = model;
  // Without a toolkit nobody reads the locale from the environment.
  std::setlocale(LC_NUMERIC, "");
  // The image is the client's, its strip below the window's bottom edge.
  const FrameArea area{width, height + strip, strip, -strip};
  const FrameColors colors{FormDescription::kBackgroundStart, FormDescription::kColor1Start,
                           FormDescription::kColor2Start};

  if (!dump.empty()) {
    for (int frame = 0; frame < 3; ++frame) {
      scene->Frame(area, colors, timer);
      window.Swap();
    }
    glFinish();
    writePpm(dump, width, height, window.Grab(width, height));
    return 0;
  }

  const auto warmup = std::int64_t(arguments.Number("warmup", 1) * 1e9);
  const auto duration = std::int64_t(arguments.Number("seconds", 3) * 1e9);
  const std::int64_t started = MonotonicNanoseconds();
  std::int64_t countFrom = 0, now = started;
  std::uint64_t frames = 0;
  // Where a frame's time goes: handing the commands over, and the swap, in
  // which llvmpipe shades the frame and copies it to the server.
  std::int64_t drawing = 0, swapping = 0;
  while (true) {
    const std::int64_t frameStart = MonotonicNanoseconds();
    scene->Frame(area, colors, timer);
    const std::int64_t drawn = MonotonicNanoseconds();
    window.Swap();
    now = MonotonicNanoseconds();
    if (countFrom == 0) {
      if (now - started >= warmup) {
        countFrom = now;
        frames = 0;
      }
    } else {
      ++frames;
      drawing += drawn - frameStart;
      swapping += now - drawn;
      if (now - countFrom >= duration)
        break;
    }
  }
  const double perFrame = frames > 0 ? 1e6 * double(frames) : 1;
  std::cout << "frames " << frames << "\nseconds " << double(now - countFrom) / 1e9
            << "\ndraw_ms " << double(drawing) / perFrame << "\nswap_ms "
            << double(swapping) / perFrame << "\nrss_kb " << ResidentKilobytes() << std::endl;
  scene->Release();
  scene.reset();
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_bare_frames", argc, argv, run);
}
