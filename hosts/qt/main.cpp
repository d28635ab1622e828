// Nubivent Demo: animated procedural clouds.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/RequestedEnd.h"
#include "core/Clock.h"
#include "hosts/qt/FormMain.h"
#include "os/EndRequests.h"
#include "os/FrameHeap.h"
#include "hosts/qt/LostDisplay.h"
#include "app/TimedRun.h"
#include "app/Validation.h"
#include "frame/TimerUnit.h"
#include "hosts/qt/WindowSystem.h"

#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSocketNotifier>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char* argv[])
{
  // Linux starts with floating-point traps masked and rounding to nearest;
  // nothing here turns them on.
  KeepHeapForFrames();

  // Read before any window exists, so that --help and a mistyped option need
  // no display.
  const CommandLine commandLine =
      ReadCommandLine(std::vector<std::string>(argv, argv + argc), ToolkitOptions());
  if (const std::optional<int> status = commandLine.EndsAtOnce())
    return *status;
  const RunOptions& options = commandLine.Options;
  // From here a request to end (Ctrl-C, SIGTERM) waits for the message loop,
  // which ends the run with its report.
  const EndRequestWatch endRequestWatch = WatchEndRequests();

  // The frame timer starts now, so the first frame measures all of start-up.
  static const SteadyClock steadyClock;
  static const FrozenClock frozenClock;
  TTimerSystem TimerSystem(options.FrozenClock ? static_cast<const IClock&>(frozenClock)
                                               : steadyClock);

  // A plugin that cannot show the demo's window is refused before the
  // toolkit loads it: some crash, some wait for a client on a network port.
  const QString refused =
      PlatformItCannotDrawOn(QString::fromLocal8Bit(options.HostOption("platform").c_str()),
                             QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
  if (!refused.isEmpty()) {
    std::fprintf(stderr, "%s\n", CannotDrawOnMessage(refused).toLocal8Bit().constData());
    return WindowSystemStart::kNoWindowSystemStatus;
  }
  // Where the compositor draws no title bars, the form draws its own; the
  // toolkit must hear of it before it starts.
  const TitleBar chosenTitleBar =
      ChooseTitleBar(QString::fromLocal8Bit(options.HostOption("platform").c_str()),
                     QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
  std::optional<WindowSystemStart> starting(std::in_place);
  QApplication application(argc, argv);
  starting.reset();
  // The toolkit may have chosen a plugin by itself.
  if (!CanDrawOnPlatform(QGuiApplication::platformName())) {
    std::fprintf(stderr, "%s\n",
                 CannotDrawOnMessage(QGuiApplication::platformName()).toLocal8Bit().constData());
    return WindowSystemStart::kNoWindowSystemStatus;
  }
  EndOnLostDisplay(QGuiApplication::platformName());
  QApplication::setApplicationName(ApplicationObject::kTitle);
  // The desktop entry's name lets a Wayland compositor match the window to
  // its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(NUBIVENT_APP_ID));
  // The window icon in every size the build drew it in. Read as what it is,
  // since a reader left to find out the format first loads every image
  // plugin of the toolkit to ask it, the SVG renderer among them.
  QIcon windowIcon;
  for (QDirIterator file(QStringLiteral(":/icons")); file.hasNext();) {
    QImageReader image(file.next(), "png");
    image.setAutoDetectImageFormat(false);
    windowIcon.addPixmap(QPixmap::fromImage(image.read()));
  }
  QGuiApplication::setWindowIcon(windowIcon);

  // Creating the form runs its start-up.
  const ClientSize size = options.Size.value_or(
      ClientSize{FormDescription::kClientWidth, FormDescription::kClientHeight});
  TGLForm GLForm(TimerSystem, options.SwapInterval, QSize(size.Width, size.Height),
                 TitleBarOnThePlatform(chosenTitleBar, QGuiApplication::platformName()));
  // Start-up set the clouds' clock to 0; no frame has been drawn yet.
  GLForm.Rules.Scene.CloudTime = options.StartTime;
  std::optional<TimedRun> run;
  if (options.HasLength() || options.Measured())
    run.emplace(GLForm.Rules, options);
  std::optional<Validation> validation;
  if (options.Validate)
    validation.emplace(GLForm.Rules);
  // Ctrl-C in the terminal and SIGTERM end the run as Escape does.
  RequestedEnd requestedEnd(GLForm.Rules, run ? &*run : nullptr);
  QSocketNotifier endRequests(endRequestWatch.Descriptor, QSocketNotifier::Read);
  endRequests.setEnabled(endRequestWatch.Descriptor >= 0);
  QObject::connect(&endRequests, &QSocketNotifier::activated, [&requestedEnd] {
    const std::optional<int> requested = TakeEndRequest();
    if (!requested)
      return;
    // An open dialog (the colour dialog, a message box) runs a loop of its
    // own, which closing the form would not end: it is cancelled first.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible())
        dialog->reject();
    Application().Guarded([&] { requestedEnd.Requested(*requested); });
  });
  if (options.SwapInterval != 0 && !GLForm.SwapControlled())
    std::fprintf(stderr, "nubivent: this driver offers no swap control; frames are presented as it "
                         "does by default\n");

  int status = 0;
  if (!Application().Terminated()) {
    if (options.FullScreen)
      GLForm.showFullScreen();
    else
      GLForm.show();
    status = QApplication::exec();
  }
  if (run)
    status = run->Finish(status);
  if (validation)
    status = validation->Finish(status);
  status = requestedEnd.Status(status);
  // Leaving scope destroys the form, which runs its shutdown.
  return status;
}
