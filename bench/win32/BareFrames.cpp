// The floor of the frame rate on Windows: a plain Win32 window with a WGL
// context of the form's pixel format and no form around it, drawing what the
// main form draws with the program's own renderer, as fast as it can, the
// window's messages served between frames as any program has to.
//
//   --size WxH     the client area (default the form's, 800x680)
//   --visible      a window of only the rows above the panels, with the
//                  image's strip below the window's bottom edge; without it
//                  the window is the whole client, panels included
//   --model 0|1|2  sky mesh, quad, torus
//   --seconds S    frames counted over S seconds (default 3); the first
//                  frame, which takes in start-up, is left out, as the
//                  program's own report leaves it out
//   --dump FILE    instead: a frozen clock; the third frame as drawn is
//                  written to FILE (binary PPM, top row first), then the
//                  same frame is presented --hold more times, so that what
//                  the display shows can be read meanwhile
//   --hold N       frames presented after the dump (default 0)
//
// The panels' strip is plain fills where the form's panels lie: the same
// size and so the same work for the renderer as the strip the form paints.
//
// Reports "window WxH", "frames N" and "seconds S" on standard output.
#include <epoxy/gl.h>

#include "app/Application.h"
#include "app/OptionValues.h"
#include "bench/PlainPanels.h"
#include "core/Clock.h"
#include "frame/ClientLayout.h"
#include "frame/FormDescription.h"
#include "frame/Renderer.h"
#include "frame/TimerUnit.h"
#include "hosts/win32/PanelStrip.h"
#include "hosts/win32/PerformanceClock.h"
#include "hosts/win32/WglContext.h"
#include "os/FrameHeap.h"

#include <windows.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kClassName = L"NubiventBareLoop";

// "--name value" pairs and bare "--flag" switches.
std::map<std::string, std::string> readArguments(int argc, char* argv[])
{
  std::map<std::string, std::string> values;
  for (int index = 1; index < argc; ++index) {
    const std::string name = argv[index];
    if (name.rfind("--", 0) != 0)
      throw std::invalid_argument("unexpected argument '" + name + "'");
    const bool hasValue = index + 1 < argc && std::string(argv[index + 1]).rfind("--", 0) != 0;
    values[name.substr(2)] = hasValue ? argv[++index] : "";
  }
  return values;
}

std::string text(const std::map<std::string, std::string>& values, const std::string& name,
                 const std::string& fallback)
{
  const auto found = values.find(name);
  return found == values.end() ? fallback : found->second;
}

// The back buffer as drawn, top row first, as a binary PPM.
void writeDrawn(const std::string& fileName, int width, int height)
{
  const std::size_t rowBytes = std::size_t(width) * 3;
  std::vector<unsigned char> bottomUp(rowBytes * std::size_t(height));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
  std::ofstream file(fileName, std::ios::binary);
  file << "P6\n" << width << ' ' << height << "\n255\n";
  // OpenGL's first row is the bottom one.
  for (int row = height - 1; row >= 0; --row)
    file.write(reinterpret_cast<const char*>(&bottomUp[std::size_t(row) * rowBytes]),
               std::streamsize(rowBytes));
  if (!file.flush())
    throw std::runtime_error("cannot write " + fileName);
}

// A window with no border at the screen's top-left corner, its client the
// size asked for; it goes with its context.
class BareWindow {
public:
  BareWindow(int width, int height)
  {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassExW(&windowClass) == 0)
      throw std::runtime_error("cannot register the window class");
    window = CreateWindowExW(0, kClassName, L"Nubivent bare loop", WS_POPUP, 0, 0, width, height,
                             nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
      throw std::runtime_error("cannot make the window");
    context.Create(window);
    SetWglSwapInterval(context.DC(), 0);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
  }
  ~BareWindow()
  {
    context.Release();
    DestroyWindow(window);
  }
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;

  // Presents the frame and serves what came meanwhile.
  void Swap()
  {
    context.SwapBuffers();
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

private:
  HWND window = nullptr;
  WglContext context;
};

std::int64_t nanoseconds(const PerformanceClock& clock)
{
  const std::int64_t counter = clock.Counter(), frequency = clock.Frequency();
  return counter / frequency * 1'000'000'000 + counter % frequency * 1'000'000'000 / frequency;
}

int run(int argc, char* argv[])
{
  const std::map<std::string, std::string> arguments = readArguments(argc, argv);
  ClientSize size{FormDescription::kClientWidth, FormDescription::kClientHeight};
  const std::string sizeText = text(arguments, "size", "");
  if (!sizeText.empty()) {
    const auto read = ReadClientSize(sizeText);
    if (!read)
      throw std::invalid_argument("--size wants WIDTHxHEIGHT, not '" + sizeText + "'");
    size = *read;
  }
  const ClientLayout layout = ComputeClientLayout(size.Width, size.Height, 1);
  const bool visibleOnly = arguments.count("visible") != 0;
  const int windowWidth = layout.Width;
  const int windowHeight = visibleOnly ? layout.VisibleHeight() : layout.Height;
  // Start-up makes the data folder the current directory: the file is named
  // from where the loop was started.
  const std::string dumpName = text(arguments, "dump", "");
  const std::string dump =
      dumpName.empty() ? dumpName : std::filesystem::absolute(dumpName).string();
  const int hold = std::stoi(text(arguments, "hold", "0"));
  const double seconds = std::stod(text(arguments, "seconds", "3"));

  // As the program does before its window is made.
  KeepHeapForFrames();
  std::setlocale(LC_NUMERIC, "");
  BareWindow window(windowWidth, windowHeight);

  const PerformanceClock counter;
  const FrozenClock frozen;
  TTimerSystem timer(dump.empty() ? static_cast<const IClock&>(counter) : frozen);
  auto scene = std::make_unique<Renderer>();
  if (scene->Start(Application().ExeDir()) != Renderer::StartResult::Ready)
    throw std::runtime_error("the driver lacks the assembly-program extensions");
  scene->BuildSky();
  scene->ModelIndex = std::uint16_t(std::stoi(text(arguments, "model", "0")));

  // In a window of the visible rows the image's strip lies below the
  // window's bottom edge; the panels are drawn there all the same.
  const FrameArea area{layout.Width, layout.Height, layout.Strip, visibleOnly ? -layout.Strip : 0};
  const FrameColors colors{FormDescription::kBackgroundStart, FormDescription::kColor1Start,
                           FormDescription::kColor2Start};
  // The window colour behind the two colour panels' row, as the form takes it.
  const PanelImage panels = PlainPanels(layout, colors, WindowColour());
  std::cout << "window " << windowWidth << 'x' << windowHeight << std::endl;

  if (!dump.empty()) {
    for (int frame = 0; frame < 3 + hold; ++frame) {
      scene->Frame(area, colors, timer, &panels);
      if (frame == 2)
        writeDrawn(dump, windowWidth, windowHeight);
      window.Swap();
    }
    scene->Release();
    return 0;
  }

  std::int64_t countFrom = 0, now = 0;
  std::uint64_t frames = 0;
  const auto duration = std::int64_t(seconds * 1e9);
  while (true) {
    scene->Frame(area, colors, timer, &panels);
    window.Swap();
    now = nanoseconds(counter);
    if (countFrom == 0) {
      countFrom = now;
    } else {
      ++frames;
      if (now - countFrom >= duration)
        break;
    }
  }
  std::cout << "frames " << frames << "\nseconds " << double(now - countFrom) / 1e9 << std::endl;
  scene->Release();
  return 0;
}

} // namespace

int main(int argc, char* argv[])
{
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::cerr << "bench_bare_win32: " << error.what() << std::endl;
    return 1;
  }
}
