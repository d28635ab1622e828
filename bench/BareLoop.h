#pragma once
// What the bare loops share, whatever window system they present through:
// the client's layout at the size asked for, the frame the form draws (the
// same renderer, area, colours and a panels' strip of the same size), the
// counted loop and the loop that times the frame's parts.
//
// Options every bare loop takes:
//   --size WxH       the client area (default the form's, 800x680)
//   --visible        a window of only the rows above the panels, with the
//                    image's strip below the window's bottom edge; without
//                    it the window is the whole client, panels included
//   --model 0|1|2    sky mesh, quad, torus
//   --warmup S --seconds S   frames are counted over S seconds after the warm-up
//   --parts          glFinish before and after each part of every frame, and
//                    the mean time of each part reported: "setup_ms" (the
//                    clear and the camera), "clouds_ms", "hud_ms",
//                    "panels_ms", "swap_ms"
//   --without PART   every frame without one part: clouds, hud, panels, or
//                    swap (the frame is finished with glFinish instead of
//                    presented)
//   --marks A,B,...  instead: the memory readings ("rss_kb_after_A" and those
//                    beside it, bench/BenchSupport.h) once A, B ... frames
//                    are drawn
//   --dump STEM      instead: a frozen clock and three frames; the last as
//                    drawn is written to STEM-drawn.ppm, and once it is
//                    presented, what the display shows as a whole (the
//                    window among the rest) to STEM-shown.ppm, read back by
//                    bench_shoot
//   --panels FILE    the panels' strip from a binary PPM of the client's
//                    width and the strip's height (the image check passes the
//                    form's); without it, plain fills of the same size
//   --data DIR       the folder with font.tga, font.fnt and shader/
//   --default-heap   leave glibc's heap as it is instead of padding it as the
//                    program does
//
// Reports "window WxH", "frames N", "seconds S" and "rss_kb N" on standard
// output.
#include "bench/BenchSupport.h"
#include "frame/ClientLayout.h"
#include "frame/Renderer.h"

#include <vector>

// The window a bare loop draws into, its context current from the moment it
// is made.
class BareWindow {
public:
  virtual ~BareWindow() = default;
  // Presents the frame and serves what the server sent meanwhile, as any
  // program with a window has to.
  virtual void Swap() = 0;
  // Waits until the window system has everything presented so far.
  virtual void Settle() = 0;
};

// The client, and the window that shows it.
struct BareGeometry {
  ClientLayout Layout;
  bool VisibleOnly = false;
  int WindowWidth = 0;
  int WindowHeight = 0;
};

BareGeometry ReadBareGeometry(const Arguments& arguments);

// Pads the heap as the program does, unless asked not to; before the window
// is made, as the program does it before the toolkit starts.
void PrepareBareHeap(const Arguments& arguments);

// Starts the renderer in the window and runs what the arguments ask for.
int RunBareLoop(const Arguments& arguments, const BareGeometry& geometry, BareWindow& window);
