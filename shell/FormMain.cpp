#include <epoxy/gl.h>

#include <GL/glu.h>

#include "shell/FormMain.h"

#include "clouds/CloudPass.h"
#include "clouds/Extensions.h"
#include "clouds/NoiseTextures.h"
#include "clouds/ProgramLoader.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "shell/ColourPanel.h"
#include "shell/GLWindow.h"
#include "shell/HudText.h"
#include "shell/PixelFormat.h"
#include "shell/SwapControl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>

#include <cmath>
#include <string>

namespace {

constexpr double kFieldOfView = 60;
constexpr double kNearPlane = 0.1;
constexpr double kFarPlane = 256;
constexpr float kCameraDistance = 12;
constexpr std::uint16_t kVkPrior = 33; // Page Up
constexpr std::uint16_t kVkNext = 34;  // Page Down
constexpr char kEscape = 27;
constexpr float kViewStep = 5;
constexpr double kScaleStep = 0.1;
constexpr double kHudWidth = 640;
constexpr double kHudHeight = 480;
constexpr float kHudLeft = 2;
constexpr std::array<float, 5> kHudLineTops = {1, 17, 32, 47, 62};
constexpr float kGlyphAlphaCut = 0.1f;

const char* const kRenderpathMessage =
    "None of the needed renderpaths is supported by your hardware!\rExiting app.";

float ColourComponent(std::uint32_t color, int shift)
{
  return float((color >> shift) & 0xFF) / 255.0f;
}

} // namespace

template <typename Action> void TGLForm::guarded(Action&& action)
{
  try {
    action();
  } catch (...) {
    Application().HandleException(std::current_exception());
  }
}

TGLForm::TGLForm(TTimerSystem& timerSystem, QWidget* parent)
    : QWidget(parent),
      TimerSystem(timerSystem),
      bakPanel(QStringLiteral("Background"), kBackgroundStart, this),
      panel1(this),
      col1Panel(QStringLiteral("Colour 1"), kColour1Start, &panel1),
      col2Panel(QStringLiteral("Colour 2"), kColour2Start, &panel1)
{
  setWindowTitle(QStringLiteral(" Nubivent Demo"));
  QFont formFont(QStringLiteral("Sans Serif"));
  formFont.setStyleHint(QFont::SansSerif);
  formFont.setPixelSize(11);
  setFont(formFont);
  setFocusPolicy(Qt::StrongFocus);
  resize(kClientWidth, kClientHeight);

  // The container takes ownership of the GL window.
  auto window = std::make_unique<TGLWindow>(this);
  window->setFormat(PixelFormat());
  glWindow = window.get();
  glArea = QWidget::createWindowContainer(window.release(), this);
  glArea->setFocusPolicy(Qt::NoFocus);
  connect(glWindow, &TGLWindow::exposed, this, &TGLForm::startFrames);

  for (TColourPanel* panel : {Col1Panel, Col2Panel, BakPanel})
    connect(panel, &TColourPanel::clicked, this,
            [this](TColourPanel* sender) { guarded([&] { Col1PanelClick(sender); }); });
  layoutPanels();

  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());

  idleTimer.setInterval(0);
  connect(&idleTimer, &QTimer::timeout, this, &TGLForm::onIdle);

  guarded([this] { FormCreate(); });
}

TGLForm::~TGLForm()
{
  idleTimer.stop();
  guarded([this] { FormDestroy(); });
}

void TGLForm::FormCreate()
{
  // 1. The OpenGL entry points resolve lazily through libepoxy: nothing to load.

  // 2. The window's drawable, made before the form is shown.
  glWindow->create();
  if (glWindow->handle() == nullptr)
    throw EOSError(0);

  // 3. The rendering context with the form's pixel format.
  context = std::make_unique<QOpenGLContext>();
  context->setFormat(glWindow->requestedFormat());
  if (!context->create())
    throw EOSError(0);

  // 4. Activate it. Without a current context every later GL call would fail.
  if (!context->makeCurrent(glWindow))
    throw EOSError(0);
  spareSurface = std::make_unique<QOffscreenSurface>();
  spareSurface->setFormat(context->format());
  spareSurface->create();

  // 5. The renderer needs both assembly program extensions.
  if (!ExtensionSupported("GL_ARB_vertex_program") || !ExtensionSupported("GL_ARB_fragment_Program")) {
    ShowMessageBox(kRenderpathMessage, "Error", MessageIcon::Error);
    Application().Terminate();
    return;
  }

  // 6. Initial state; blending, lighting and the alpha test stay off.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

  // 7, 8. The torus, then the quad; building them makes no GL call.
  Model2 = std::make_unique<TglPrimitive>(0);
  Model1 = std::make_unique<TglPrimitive>(1);

  // 9. Data files are found relative to the executable's folder.
  ChangeDirectory(Application().ExeDir());

  // 10. The font; a missing image is reported by its reader and the font is
  // built anyway, a short "font.fnt" raises.
  TexFont = std::make_unique<TTexFont>("font.tga");

  // 11. The eight noise octaves.
  CreateNoiseTextures(NoiseTextures);

  // 12.
  CloudTime = 0;

  // 13, 14. The two programs; a file that is missing or does not compile
  // raises and leaves the frame loop off.
  VertexProgram = LoadProgram(GL_VERTEX_PROGRAM_ARB, "shader/vp.txt");
  FragmentProgram = LoadProgram(GL_FRAGMENT_PROGRAM_ARB, "shader/fp.txt");

  // 15. Frames may run from here on; none can start before this returns.
  Running = true;
  ViewAngle = 45;
  ModelIndex = 0;
  SetVSync(false);

  // 16. The sky mesh: step 10, kind 4 (the cube dome), placed at the origin.
  SkyBox = std::make_unique<TSkyBox>();
  SkyBox->Build(10, 4);
  SkyBox->Place(MakeVec3f(0, 0, 0));
  // The mesh's glBegin/glEnd calls recorded once, as they are, into a display
  // list: the driver draws the same triangles from it without 9,216 calls a
  // frame (measured: the same image to the bit, about 0.3 ms less a frame).
  skyBoxList = glGenLists(1);
  if (skyBoxList != 0) {
    glNewList(skyBoxList, GL_COMPILE);
    SkyBox->Draw();
    glEndList();
  }
}

void TGLForm::FormDestroy()
{
  // By now the toolkit may have destroyed the GL window's native window, so
  // the context is made current on the spare surface for the clean-up.
  const bool current =
      context && (QOpenGLContext::currentContext() == context.get() ||
                  context->makeCurrent(glWindow) ||
                  (spareSurface && context->makeCurrent(spareSurface.get())));

  // 1. The font's display lists go while the context is current.
  if (current)
    TexFont.reset();
  // 2, 3.
  Model2.reset();
  Model1.reset();
  // The noise octaves and the programs would go with the context; released
  // here, while it is still current, so that nothing is left to the driver.
  if (current) {
    if (skyBoxList != 0)
      glDeleteLists(skyBoxList, 1);
    skyBoxList = 0;
    ReleaseNoiseTextures(NoiseTextures);
    ReleaseProgram(FragmentProgram);
    ReleaseProgram(VertexProgram);
  }

  // 4, 5. Unbind and delete the context; one never created is skipped.
  if (context)
    context->doneCurrent();
  context.reset();
  spareSurface.reset();

  // 6. Give the drawable back.
  if (glWindow)
    glWindow->destroy();
}

void TGLForm::SetVSync(bool On)
{
  SetCurrentSwapInterval(On ? 1 : 0);
}

void TGLForm::ApplicationEventsIdle(bool& Done)
{
  if (!Running)
    return;
  if (QOpenGLContext::currentContext() != context.get())
    context->makeCurrent(glWindow);

  const std::uint32_t background = BakPanel->Color();
  glClearColor(ColourComponent(background, 0), ColourComponent(background, 8),
               ColourComponent(background, 16), 1.0f);

  TimerSystem.Update();

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The image spans the whole client area; the GL window shows only its top,
  // so the viewport starts below the window by the panels' height and the
  // hidden strip is never shaded.
  const qreal ratio = glWindow->devicePixelRatio();
  const int clientWidth = int(std::lround(width() * ratio));
  const int clientHeight = int(std::lround(height() * ratio));
  const int hiddenStrip = int(std::lround((height() - glArea->height()) * ratio));
  glViewport(0, -hiddenStrip, clientWidth, clientHeight);
  gluPerspective(kFieldOfView, double(clientWidth) / double(clientHeight), kNearPlane, kFarPlane);

  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glTranslatef(0, 0, -kCameraDistance);
  glRotatef(ViewAngle, 1, 0, 0);

  DrawClouds();
  DrawHud();

  context->swapBuffers(glWindow);
  Done = false;
}

void TGLForm::DrawClouds()
{
  CloudTime = CloudTime + TimerSystem.FrameTime;
  const CloudPassParameters parameters = ComputeCloudParameters(
      CloudTime, SkyScale1, SkyScale2, Col1Panel->Color(), Col2Panel->Color());
  BeginCloudPass(parameters, VertexProgram, FragmentProgram, NoiseTextures);
  switch (ModelIndex) {
  case 0:
    if (skyBoxList != 0)
      glCallList(skyBoxList);
    else
      SkyBox->Draw();
    break;
  case 1:
    Model1->Draw();
    break;
  case 2:
    Model2->Draw();
    break;
  default:
    break;
  }
  EndCloudPass();
}

void TGLForm::DrawHud()
{
  glDisable(GL_CULL_FACE);
  // A virtual screen of 640 x 480 with y growing downward, over the whole
  // image including the strip behind the panels.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kHudWidth, kHudHeight, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The cloud pass left another unit active and texturing off.
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  // Cuts each glyph out of its cell.
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, kGlyphAlphaCut);

  const auto lines = HudLines(TimerSystem.GetFPS(), SkyScale1, SkyScale2, UserDecimalSeparator());
  for (std::size_t line = 0; line < lines.size(); ++line)
    TexFont->Print(lines[line], {kHudLeft, kHudLineTops[line], 0}, {1, 1, 1}, 1, 1);

  glDisable(GL_ALPHA_TEST);
  glEnable(GL_CULL_FACE);
}

void TGLForm::FormKeyPress(char& Key)
{
  switch (Key) {
  case kEscape:
    close();
    break;
  case '+':
    ++ModelIndex;
    if (ModelIndex > 2)
      ModelIndex = 0;
    break;
  // The step is taken in double and the result stored back to 32 bits.
  case '1':
    SkyScale1 = float(double(SkyScale1) - kScaleStep);
    break;
  case '2':
    SkyScale1 = float(double(SkyScale1) + kScaleStep);
    break;
  case '3':
    SkyScale2 = float(double(SkyScale2) - kScaleStep);
    break;
  case '4':
    SkyScale2 = float(double(SkyScale2) + kScaleStep);
    break;
  default:
    break;
  }
}

void TGLForm::FormKeyDown(std::uint16_t& Key, Qt::KeyboardModifiers)
{
  if (Key == kVkPrior)
    ViewAngle -= kViewStep;
  else if (Key == kVkNext)
    ViewAngle += kViewStep;
}

void TGLForm::Col1PanelClick(TColourPanel* Sender)
{
  if (const auto chosen = PickColour(Sender->Color(), Sender->Caption().toStdString()))
    Sender->SetColor(*chosen);
}

void TGLForm::keyPressEvent(QKeyEvent* event)
{
  guarded([&] {
    std::uint16_t virtualKey = 0;
    if (event->key() == Qt::Key_PageUp)
      virtualKey = kVkPrior;
    else if (event->key() == Qt::Key_PageDown)
      virtualKey = kVkNext;
    if (virtualKey != 0)
      FormKeyDown(virtualKey, event->modifiers());

    const QString text = event->text();
    char typed = 0;
    if (text.size() == 1 && text.at(0).unicode() < 128)
      typed = char(text.at(0).unicode());
    else if (event->key() == Qt::Key_Escape)
      typed = kEscape;
    if (typed != 0)
      FormKeyPress(typed);
  });
}

void TGLForm::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  layoutPanels();
}

// Panel1 sits on the bottom edge, BakPanel right above it; Col1Panel keeps the
// left of Panel1 and Col2Panel its right edge, each 400 wide.
void TGLForm::layoutPanels()
{
  const int w = width();
  const int h = height();
  Panel1->setGeometry(0, h - kPanel1Height, w, kPanel1Height);
  Col1Panel->setGeometry(0, 0, kColourPanelWidth, kPanel1Height);
  Col2Panel->setGeometry(w - kColourPanelWidth, 0, kColourPanelWidth, kPanel1Height);
  BakPanel->setGeometry(0, h - kPanel1Height - kBakPanelHeight, w, kBakPanelHeight);
  glArea->setGeometry(0, 0, w, std::max(0, h - kPanel1Height - kBakPanelHeight));
}

void TGLForm::startFrames()
{
  if (Running && !idleTimer.isActive())
    idleTimer.start();
}

void TGLForm::onIdle()
{
  // Nothing is drawn or swapped while the image cannot be seen; the next
  // expose starts the frames again.
  if (!glWindow->isExposed()) {
    idleTimer.stop();
    return;
  }
  bool done = true;
  try {
    ApplicationEventsIdle(done);
  } catch (...) {
    // Stopped first, so that the box's own event loop draws no further frame.
    idleTimer.stop();
    Application().HandleException(std::current_exception());
    return;
  }
  if (done)
    idleTimer.stop();
}
