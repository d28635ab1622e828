#include "app/Demo.h"

#include "app/Application.h"
#include "core/Dialogs.h"
#include "frame/FormDescription.h"

#include <cstddef>

namespace {

constexpr float kViewStep = 5; // degrees
constexpr double kScaleStep = 0.1;

const char* const kRenderpathMessage =
    "None of the needed renderpaths is supported by your hardware!\rExiting app.";

} // namespace

Demo::Demo(Host& windowHost, TTimerSystem& timerSystem, int presentInterval)
    : TimerSystem(timerSystem),
      BakPanel("Background", FormDescription::kBackgroundStart),
      Col1Panel("Colour 1", FormDescription::kColor1Start),
      Col2Panel("Colour 2", FormDescription::kColor2Start),
      host(windowHost),
      requestedSwapInterval(presentInterval)
{
  SetHostDialogs([this](const std::string& text, const std::string& caption,
                        MessageIcon icon) { host.ShowMessageBox(text, caption, icon); },
                 [this](PanelColor initial, const std::string& title) {
                   return host.PickColour(initial, title);
                 });
  Application().SetHostQuit([this] { host.Quit(); });
}

Demo::~Demo()
{
  Application().SetHostQuit({});
  SetHostDialogs({}, {});
}

void Demo::Start()
{
  if (Scene.Start(Application().ExeDir()) == Renderer::StartResult::MissingExtensions) {
    ShowMessageBox(kRenderpathMessage, "Error", MessageIcon::Error);
    Application().Terminate();
    return;
  }
  SetVSync(false);
  if (requestedSwapInterval != 0)
    setSwapInterval(requestedSwapInterval);
  Scene.BuildSky();
  // Set only once the sky mesh is built too, so that no frame ever draws a
  // mesh that start-up did not finish.
  Running = true;
}

void Demo::Stop(bool contextCurrent)
{
  // The font's display lists and every other GL object go while the context
  // is current; without one, none is touched.
  if (contextCurrent)
    Scene.Release();
  else
    Scene.Abandon();
  Scene.Model2.reset();
  Scene.Model1.reset();
}

void Demo::SetVSync(bool on)
{
  setSwapInterval(on ? 1 : 0);
}

void Demo::setSwapInterval(int interval)
{
  swapInterval = interval;
  host.SetSwapInterval(interval);
}

ClientLayout Demo::Layout() const
{
  const ClientArea client = host.Client();
  return ComputeClientLayout(client.Logical.Width, client.Logical.Height, client.Ratio);
}

bool Demo::Frame()
{
  if (!Running || !host.MakeCurrent())
    return false;
  const ClientLayout layout = Layout();
  const bool apart = host.PanelsApart();
  const FrameColors colors{BakPanel.Color(), Col1Panel.Color(), Col2Panel.Color()};
  // Asked every frame even where the host shows the strip itself, so that
  // it hears of every change of the strip.
  const PanelImage& strip = panelImage(layout);
  // Every frame is drawn and presented whole, panels included: what the
  // window system shows of a window after a resize, a change of state or an
  // expose is not known here, and only a whole swap keeps the swap interval.
  // A drawable of only the rows above the strip has the image's bottom edge
  // below its own, as the bare loop of the visible rows draws it.
  Scene.Frame(drawnArea(layout, apart), colors, TimerSystem, apart ? nullptr : &strip);
  if (keepFrames)
    lastFrame = readBack(layout, apart, strip);
  host.Present();
  if (FramePresented)
    FramePresented();
  return true;
}

void Demo::DrawStill(PanelColor windowColour)
{
  if (!host.MakeCurrent())
    return;
  const ClientLayout layout = Layout();
  const bool apart = host.PanelsApart();
  const PanelImage& strip = panelImage(layout);
  Scene.DrawStill(drawnArea(layout, apart), windowColour, apart ? nullptr : &strip);
  if (keepFrames)
    lastFrame = readBack(layout, apart, strip);
  host.Present();
}

FrameArea Demo::drawnArea(const ClientLayout& layout, bool apart)
{
  return {layout.Width, layout.Height, layout.Strip, apart ? -layout.Strip : 0};
}

FrameImage Demo::readBack(const ClientLayout& layout, bool apart, const PanelImage& strip)
{
  if (!apart)
    return ReadFrame(layout.Width, layout.Height);
  // The rows the drawable holds, and below them the strip as the host shows
  // it: the whole client, as the window shows it. A client lower than the
  // strip shows only the strip's bottom rows.
  FrameImage image = ReadFrame(layout.Width, layout.VisibleHeight());
  const int stripRows = layout.Height - image.Height;
  if (strip.Width != layout.Width || strip.Height < stripRows || stripRows <= 0)
    return image;
  const std::size_t rowBytes = std::size_t(layout.Width) * 4;
  const auto from =
      strip.Rgba.begin() + std::ptrdiff_t(std::size_t(strip.Height - stripRows) * rowBytes);
  image.Rgba.insert(image.Rgba.end(), from,
                    from + std::ptrdiff_t(std::size_t(stripRows) * rowBytes));
  image.Height = layout.Height;
  return image;
}

const PanelImage& Demo::panelImage(const ClientLayout& layout)
{
  const std::array<PanelColor, 3> colors = {BakPanel.Color(), Col1Panel.Color(), Col2Panel.Color()};
  if (panels.Serial != 0 && layout == panelsLayout && colors == panelsColors)
    return panels;
  host.PaintPanels(layout, BakPanel, Col1Panel, Col2Panel, panels);
  ++panels.Serial;
  panelsLayout = layout;
  panelsColors = colors;
  return panels;
}

bool Demo::FramesWanted()
{
  const Showing shown = host.Shown();
  if (shown != Showing::Hidden)
    shownOnce = true;
  return Running && (shown == Showing::Seen || (drawUnseen && shownOnce));
}

void Demo::KeyPress(char key)
{
  switch (key) {
  case kEscapeKey:
    host.Close();
    break;
  case '+':
    ++Scene.ModelIndex;
    if (Scene.ModelIndex > 2)
      Scene.ModelIndex = 0;
    break;
  // The step is taken in double and the result stored back to 32 bits.
  case '1':
    Scene.SkyScale1 = float(double(Scene.SkyScale1) - kScaleStep);
    break;
  case '2':
    Scene.SkyScale1 = float(double(Scene.SkyScale1) + kScaleStep);
    break;
  case '3':
    Scene.SkyScale2 = float(double(Scene.SkyScale2) - kScaleStep);
    break;
  case '4':
    Scene.SkyScale2 = float(double(Scene.SkyScale2) + kScaleStep);
    break;
  default:
    break;
  }
}

void Demo::KeyDown(std::uint16_t virtualKey)
{
  if (virtualKey == kVkPrior)
    Scene.ViewAngle -= kViewStep;
  else if (virtualKey == kVkNext)
    Scene.ViewAngle += kViewStep;
}

ColorPanel* Demo::PanelAt(double x, double y)
{
  const ClientLayout layout = Layout();
  const double deviceX = x * layout.Ratio;
  const double deviceY = y * layout.Ratio;
  // Col2Panel lies over Col1Panel where the form is too narrow for both.
  if (layout.Col2Panel.Contains(deviceX, deviceY))
    return &Col2Panel;
  if (layout.Col1Panel.Contains(deviceX, deviceY))
    return &Col1Panel;
  if (layout.BakPanel.Contains(deviceX, deviceY))
    return &BakPanel;
  return nullptr;
}

void Demo::PanelClick(ColorPanel& panel)
{
  if (const auto chosen = PickColour(panel.Color(), panel.Caption()))
    panel.SetColor(*chosen);
}
