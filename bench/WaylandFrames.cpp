// The floor of the frame rate on Wayland: a plain xdg-shell toplevel with no
// decoration, EGL on the Wayland platform and no toolkit, drawing what the
// main form draws, as fast as it can (swap interval 0). Its options are those
// of every bare loop (bench/BareLoop.h).
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include "bench/BareLoop.h"
#include "frame/FormDescription.h"
#include "hosts/linux/SwapControl.h"

#include <wayland-client.h>
#include <wayland-egl.h>

#include "xdg-shell-client-protocol.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The connection, the toplevel and the EGL surface and context, released in
// the reverse order.
class WaylandWindow final : public BareWindow {
public:
  WaylandWindow(int width, int height)
  {
    try {
      open(width, height);
    } catch (...) {
      release();
      throw;
    }
  }

  ~WaylandWindow() override { release(); }

  WaylandWindow(const WaylandWindow&) = delete;
  WaylandWindow& operator=(const WaylandWindow&) = delete;

  void Swap() override
  {
    if (!eglSwapBuffers(eglDisplay, eglSurface))
      throw std::runtime_error("eglSwapBuffers failed");
    serveEvents();
  }

  void Settle() override
  {
    if (wl_display_roundtrip(display) < 0)
      throw std::runtime_error("the Wayland connection broke");
  }

private:
  static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version)
  {
    auto* self = static_cast<WaylandWindow*>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
      self->compositor = static_cast<wl_compositor*>(
          wl_registry_bind(registry, name, &wl_compositor_interface, std::min(version, 4u)));
    } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
      self->wmBase =
          static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
      xdg_wm_base_add_listener(self->wmBase, &wmBaseListener, self);
    }
  }
  static void globalRemoved(void*, wl_registry*, std::uint32_t) {}
  static constexpr wl_registry_listener registryListener = {global, globalRemoved};

  // The compositor asks now and then whether the client still answers.
  static void ping(void*, xdg_wm_base* base, std::uint32_t serial)
  {
    xdg_wm_base_pong(base, serial);
  }
  static constexpr xdg_wm_base_listener wmBaseListener = {ping};

  static void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial)
  {
    xdg_surface_ack_configure(surface, serial);
    static_cast<WaylandWindow*>(data)->configured = true;
  }
  static constexpr xdg_surface_listener surfaceListener = {surfaceConfigure};

  // The size stays the one asked for, whatever the compositor suggests, and
  // a close request is left to the end of the run.
  static void toplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
  static void toplevelClose(void*, xdg_toplevel*) {}
  // Sent only from later versions of the shell than the one bound.
  static void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
  static void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
  static constexpr xdg_toplevel_listener toplevelListener = {toplevelConfigure, toplevelClose,
                                                             toplevelBounds, toplevelCapabilities};

  void open(int width, int height)
  {
    display = wl_display_connect(nullptr);
    if (display == nullptr)
      throw std::runtime_error("cannot connect to the Wayland display");
    registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, this);
    wl_display_roundtrip(display);
    if (compositor == nullptr || wmBase == nullptr)
      throw std::runtime_error("the compositor offers no wl_compositor or xdg_wm_base");

    surface = wl_compositor_create_surface(compositor);
    shellSurface = xdg_wm_base_get_xdg_surface(wmBase, surface);
    xdg_surface_add_listener(shellSurface, &surfaceListener, this);
    toplevel = xdg_surface_get_toplevel(shellSurface);
    xdg_toplevel_add_listener(toplevel, &toplevelListener, this);
    xdg_toplevel_set_title(toplevel, "Nubivent bare Wayland loop");
    // The first commit has no buffer; the compositor answers with the first
    // configure, which must be acknowledged before anything is drawn.
    wl_surface_commit(surface);
    while (!configured) {
      if (wl_display_dispatch(display) < 0)
        throw std::runtime_error("the Wayland connection broke before the window was configured");
    }

    // The extension's entry point: before a display is initialised there is
    // no EGL version to look the core one up by.
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_wayland"))
      throw std::runtime_error("EGL has no Wayland platform");
    eglDisplay = eglGetPlatformDisplayEXT(EGL_PLATFORM_WAYLAND_EXT, display, nullptr);
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, nullptr, nullptr))
      throw std::runtime_error("cannot initialise EGL on the Wayland display");
    if (!eglBindAPI(EGL_OPENGL_API))
      throw std::runtime_error("EGL offers no desktop OpenGL");
    // An EGL window surface is always double buffered.
    constexpr FormDescription::PixelFormatBits bits = FormDescription::kPixelFormat;
    // clang-format off
    const EGLint attributes[] = {
        EGL_SURFACE_TYPE, EGL_WINDOW_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, bits.Red, EGL_GREEN_SIZE, bits.Green, EGL_BLUE_SIZE, bits.Blue,
        EGL_ALPHA_SIZE, bits.Alpha,
        EGL_DEPTH_SIZE, bits.Depth, EGL_STENCIL_SIZE, bits.Stencil,
        EGL_NONE,
    };
    // clang-format on
    // The first that fits exactly: EGL sorts deeper colour first, and a
    // 10-bit configuration would round the image differently.
    EGLint count = 0;
    if (!eglChooseConfig(eglDisplay, attributes, nullptr, 0, &count) || count == 0)
      throw std::runtime_error("no EGL configuration fits");
    std::vector<EGLConfig> configs(std::size_t(count), nullptr);
    eglChooseConfig(eglDisplay, attributes, configs.data(), count, &count);
    EGLConfig config = nullptr;
    for (EGLConfig candidate : configs) {
      const auto size = [&](EGLint attribute) {
        EGLint value = 0;
        eglGetConfigAttrib(eglDisplay, candidate, attribute, &value);
        return value;
      };
      if (size(EGL_RED_SIZE) == bits.Red && size(EGL_GREEN_SIZE) == bits.Green &&
          size(EGL_BLUE_SIZE) == bits.Blue && size(EGL_ALPHA_SIZE) == bits.Alpha &&
          size(EGL_DEPTH_SIZE) == bits.Depth) {
        config = candidate;
        break;
      }
    }
    if (config == nullptr)
      throw std::runtime_error("no EGL configuration has the form's colour, alpha and depth bits");
    // A compatibility context, as the form asks for: the assembly programs
    // are not in a core one.
    const EGLint contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
      throw std::runtime_error("cannot create an EGL context");
    eglWindow = wl_egl_window_create(surface, width, height);
    if (eglWindow == nullptr)
      throw std::runtime_error("cannot create the EGL window");
    eglSurface = eglCreatePlatformWindowSurfaceEXT(eglDisplay, config, eglWindow, nullptr);
    if (eglSurface == EGL_NO_SURFACE)
      throw std::runtime_error("cannot create the EGL window surface");
    if (!eglMakeCurrent(eglDisplay, eglSurface, eglSurface, context))
      throw std::runtime_error("cannot make the EGL context current");
    SetCurrentSwapInterval(0);
  }

  // Whatever the compositor sent, without waiting for more.
  void serveEvents()
  {
    while (wl_display_prepare_read(display) != 0)
      wl_display_dispatch_pending(display);
    wl_display_flush(display);
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    if (poll(&connection, 1, 0) > 0)
      wl_display_read_events(display);
    else
      wl_display_cancel_read(display);
    wl_display_dispatch_pending(display);
  }

  void release()
  {
    if (eglDisplay != EGL_NO_DISPLAY) {
      eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      if (eglSurface != EGL_NO_SURFACE)
        eglDestroySurface(eglDisplay, eglSurface);
      if (context != EGL_NO_CONTEXT)
        eglDestroyContext(eglDisplay, context);
      eglTerminate(eglDisplay);
      eglDisplay = EGL_NO_DISPLAY;
    }
    if (eglWindow != nullptr)
      wl_egl_window_destroy(eglWindow);
    if (toplevel != nullptr)
      xdg_toplevel_destroy(toplevel);
    if (shellSurface != nullptr)
      xdg_surface_destroy(shellSurface);
    if (surface != nullptr)
      wl_surface_destroy(surface);
    if (wmBase != nullptr)
      xdg_wm_base_destroy(wmBase);
    if (compositor != nullptr)
      wl_compositor_destroy(compositor);
    if (registry != nullptr)
      wl_registry_destroy(registry);
    if (display != nullptr)
      wl_display_disconnect(display);
    eglWindow = nullptr;
    toplevel = nullptr;
    shellSurface = nullptr;
    surface = nullptr;
    wmBase = nullptr;
    compositor = nullptr;
    registry = nullptr;
    display = nullptr;
  }

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* shellSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  bool configured = false;
  wl_egl_window* eglWindow = nullptr;
  EGLDisplay eglDisplay = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface eglSurface = EGL_NO_SURFACE;
};

int run(const Arguments& arguments)
{
  const BareGeometry geometry = ReadBareGeometry(arguments);
  PrepareBareHeap(arguments);
  WaylandWindow window(geometry.WindowWidth, geometry.WindowHeight);
  return RunBareLoop(arguments, geometry, window);
}

} // namespace

int main(int argc, char* argv[])
{
  return RunReportingErrors("bench_wayland_frames", argc, argv, run);
}
