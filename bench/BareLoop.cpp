#include <epoxy/gl.h>

#include "bench/BareLoop.h"
#include "bench/PartSums.h"
#include "bench/PlainPanels.h"

#include "core/Clock.h"
#include "frame/FormDescription.h"
#include "os/FrameHeap.h"
#include "app/OptionValues.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The window colour of the toolkit's default palette, behind the two colour
// panels' row.
constexpr PanelColor kWindowColor = PanelColor::FromRGB(0xEF, 0xEF, 0xEF);

// The strip from a file, as the form painted it.
PanelImage panelsFrom(const std::string& fileName, const ClientLayout& layout)
{
  const RgbImage strip = ReadPpm(fileName);
  if (strip.Width != layout.Width || strip.Height != layout.Strip)
    throw std::invalid_argument(fileName + " is not of the strip's size");
  PanelImage panels;
  panels.Width = strip.Width;
  panels.Height = strip.Height;
  panels.Rgba.resize(std::size_t(panels.Width) * std::size_t(panels.Height) * 4);
  for (std::size_t pixel = 0; pixel < std::size_t(panels.Width) * std::size_t(panels.Height);
       ++pixel) {
    std::memcpy(&panels.Rgba[pixel * 4], &strip.Rgb[pixel * 3], 3);
    panels.Rgba[pixel * 4 + 3] = 0xFF;
  }
  panels.Serial = 1;
  return panels;
}

// The back buffer as drawn, top row first.
RgbImage drawnFrame(int width, int height)
{
  const std::size_t rowBytes = std::size_t(width) * 3;
  std::vector<unsigned char> bottomUp(rowBytes * std::size_t(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  // OpenGL's first row is the bottom one.
  RgbImage image;
  image.Width = width;
  image.Height = height;
  image.Rgb.resize(bottomUp.size());
  for (int row = 0; row < height; ++row)
    std::memcpy(&image.Rgb[std::size_t(row) * rowBytes],
                &bottomUp[std::size_t(height - 1 - row) * rowBytes], rowBytes);
  return image;
}

} // namespace

BareGeometry ReadBareGeometry(const Arguments& arguments)
{
  ClientSize size{FormDescription::kClientWidth, FormDescription::kClientHeight};
  const std::string sizeText = arguments.Text("size", "");
  if (!sizeText.empty()) {
    const auto read = ReadClientSize(sizeText);
    if (!read)
      throw std::invalid_argument("--size wants WIDTHxHEIGHT, not '" + sizeText + "'");
    size = *read;
  }
  BareGeometry geometry;
  geometry.Layout = ComputeClientLayout(size.Width, size.Height, 1);
  geometry.VisibleOnly = arguments.Flag("visible");
  geometry.WindowWidth = geometry.Layout.Width;
  geometry.WindowHeight =
      geometry.VisibleOnly ? geometry.Layout.VisibleHeight() : geometry.Layout.Height;
  if (geometry.WindowHeight <= 0)
    throw std::invalid_argument("--size leaves no visible rows");
  return geometry;
}

void PrepareBareHeap(const Arguments& arguments)
{
  if (!arguments.Flag("default-heap"))
    KeepHeapForFrames();
}

int RunBareLoop(const Arguments& arguments, const BareGeometry& geometry, BareWindow& window)
{
  const auto model = std::uint16_t(arguments.Number("model", 0));
  const std::string dump = arguments.Text("dump", "");
  const std::string dataDir = arguments.Text("data", NUBIVENT_BENCH_DATA_DIR);
  const bool parts = arguments.Flag("parts");

  const SteadyClock steady;
  const FrozenClock frozen;
  TTimerSystem timer(dump.empty() ? static_cast<const IClock&>(steady) : frozen);
  auto scene = std::make_unique<Renderer>();
  if (scene->Start(dataDir) != Renderer::StartResult::Ready)
    throw std::runtime_error("the driver lacks the assembly-program extensions");
  scene->BuildSky();
  scene->ModelIndex = model;
  // Without a toolkit nobody reads the locale from the environment.
  std::setlocale(LC_NUMERIC, "");

  const ClientLayout& layout = geometry.Layout;
  // In a window of the visible rows the image's strip lies below the
  // window's bottom edge; the panels are drawn there all the same.
  const FrameArea area{layout.Width, layout.Height, layout.Strip,
                       geometry.VisibleOnly ? -layout.Strip : 0};
  const FrameColors colors{FormDescription::kBackgroundStart, FormDescription::kColor1Start,
                           FormDescription::kColor2Start};
  const std::string panelsFile = arguments.Text("panels", "");
  const PanelImage panels = panelsFile.empty() ? PlainPanels(layout, colors, kWindowColor)
                                               : panelsFrom(panelsFile, layout);
  std::cout << "window " << geometry.WindowWidth << 'x' << geometry.WindowHeight << std::endl;

  if (!dump.empty()) {
    RgbImage drawn;
    for (int frame = 0; frame < 3; ++frame) {
      scene->Frame(area, colors, timer, &panels);
      if (frame == 2)
        drawn = drawnFrame(geometry.WindowWidth, geometry.WindowHeight);
      window.Swap();
    }
    window.Settle();
    WritePpm(dump + "-drawn.ppm", drawn);
    const ChildReport shot =
        RunChild({ExecutableDirectory() + "/bench_shoot", dump + "-shown.ppm"});
    if (shot.ExitStatus != 0)
      throw std::runtime_error("bench_shoot failed:\n" + shot.Output);
    scene->Release();
    return 0;
  }

  // What is left out of every frame, if anything: a part of the renderer's,
  // or the swap, in whose place the frame is only finished.
  const std::string without = arguments.Text("without", "");
  if (!without.empty() && without != "clouds" && without != "hud" && without != "panels" &&
      without != "swap")
    throw std::invalid_argument("--without wants clouds, hud, panels or swap");
  const bool presenting = without != "swap";

  if (arguments.Flag("marks")) {
    const std::vector<std::uint64_t> marks = ReadCounts(arguments.Text("marks", ""));
    std::uint64_t drawnFrames = 0;
    for (const std::uint64_t mark : marks) {
      for (; drawnFrames < mark; ++drawnFrames) {
        scene->Frame(area, colors, timer, &panels);
        window.Swap();
      }
      PrintMemoryMark(mark);
    }
    scene->Release();
    return 0;
  }

  const auto warmup = std::int64_t(arguments.Number("warmup", 1) * 1e9);
  const auto duration = std::int64_t(arguments.Number("seconds", 3) * 1e9);
  const std::int64_t started = MonotonicNanoseconds();
  std::int64_t countFrom = 0, now = started;
  std::uint64_t frames = 0;
  // Free-running: handing the commands over, and the swap, in which
  // llvmpipe shades the frame and copies it to the server.
  std::int64_t drawing = 0, swapping = 0;
  // With --parts each part is finished before it begins and before the next
  // one does, so that its time is its own; llvmpipe then shades each part on
  // its own instead of all of a frame at once, which makes the frame dearer.
  PartSums sums;
  std::int64_t frameStart = 0;
  bool firstPart = true;
  if (parts) {
    scene->PartHook = [&](FramePart part, const std::function<void()>& draw) {
      glFinish();
      const std::int64_t began = MonotonicNanoseconds();
      draw();
      glFinish();
      if (countFrom != 0) {
        if (firstPart)
          sums.Setup += began - frameStart;
        sums.Of(part) += MonotonicNanoseconds() - began;
      }
      firstPart = false;
    };
  } else if (!without.empty() && presenting) {
    const FramePart left = without == "clouds" ? FramePart::Clouds
                           : without == "hud"  ? FramePart::Hud
                                               : FramePart::Panels;
    scene->PartHook = [left](FramePart part, const std::function<void()>& draw) {
      if (part != left)
        draw();
    };
  }
  while (true) {
    frameStart = MonotonicNanoseconds();
    firstPart = true;
    scene->Frame(area, colors, timer, &panels);
    const std::int64_t drawn = MonotonicNanoseconds();
    if (presenting)
      window.Swap();
    else
      glFinish();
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
  std::cout << "frames " << frames << "\nseconds " << double(now - countFrom) / 1e9;
  if (parts) {
    sums.Swap = swapping;
    sums.Print(std::cout, frames, false);
  } else {
    std::cout << "\ndraw_ms " << double(drawing) / perFrame << "\nswap_ms "
              << double(swapping) / perFrame;
  }
  std::cout << "\nrss_kb " << ResidentKilobytes() << std::endl;
  scene->PartHook = nullptr;
  scene->Release();
  return 0;
}
