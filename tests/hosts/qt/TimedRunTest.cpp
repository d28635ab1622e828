// A run with a length, in the test's own process: the real form and the
// real run, on a clock whose frame times the test chose, so that every
// figure of the report has a value worked out here.
#include <epoxy/gl.h>

#include "tests/hosts/qt/FormHarness.h"

#include "app/TimedRun.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace {

// Every read of the counter moves it on by the next of the chosen steps (the
// last one repeats). The frame timer reads it once when it is made and once a
// frame, so the steps after the first are the frames' times.
class ScriptedClock final : public IClock {
public:
  static constexpr std::int64_t kTicksPerSecond = 1'000'000'000;
  std::int64_t Frequency() const override { return kTicksPerSecond; }
  std::int64_t Counter() const override
  {
    const std::size_t at = std::min(reads, steps.size() - 1);
    ++reads;
    now += steps[at];
    return now;
  }
  std::vector<std::int64_t> steps{0};

private:
  mutable std::size_t reads = 0;
  mutable std::int64_t now = 0;
};

class TimedRunTest : public FormTest {
protected:
  // The form on the scripted clock, not yet shown.
  TGLForm& CreateScriptedForm()
  {
    scriptedTimer = std::make_unique<TTimerSystem>(scripted);
    form = std::make_unique<TGLForm>(*scriptedTimer);
    return *form;
  }

  // Shows the form and runs the event loop until the run ends it; a run that
  // does not end within half a minute fails here instead of hanging.
  int RunToItsEnd(TimedRun& run, const std::function<void()>& afterShow = {})
  {
    form->show();
    if (afterShow)
      afterShow();
    QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
    const int loop = QApplication::exec();
    EXPECT_NE(loop, 99) << "the run did not end within half a minute";
    return run.Finish(loop);
  }

  static QJsonObject ReadJson(const QString& path)
  {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  // Every key of the object, nested ones as "outer.inner".
  static std::set<std::string> KeysOf(const QJsonObject& object, const std::string& prefix = "")
  {
    std::set<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string name = prefix + it.key().toStdString();
      if (it.value().isObject()) {
        const std::set<std::string> inner = KeysOf(it.value().toObject(), name + ".");
        keys.insert(inner.begin(), inner.end());
      } else {
        keys.insert(name);
      }
    }
    return keys;
  }

  static QJsonValue ValueAt(const QJsonObject& object, const std::string& dotted)
  {
    const QStringList parts = QString::fromStdString(dotted).split('.');
    QJsonValue value = object;
    for (const QString& part : parts)
      value = value.toObject().value(part);
    return value;
  }

  QTemporaryDir folder;
  ScriptedClock scripted;
  std::unique_ptr<TTimerSystem> scriptedTimer;
};

constexpr std::int64_t kMs = ScriptedClock::kTicksPerSecond / 1000;

} // namespace

// Every field the report's documentation names, from frames whose times the
// test chose: start-up takes 2 s, then 96 frames of 10 ms, one each of 20,
// 30 and 40 ms and last one of 50 ms.
TEST_F(TimedRunTest, TheReportCarriesEveryDocumentedFieldFromKnownFrameTimes)
{
  std::vector<std::int64_t> frameMs(96, 10);
  for (const std::int64_t slow : {20, 30, 40, 50})
    frameMs.push_back(slow);
  scripted.steps = {0, 2000 * kMs};
  for (const std::int64_t ms : frameMs)
    scripted.steps.push_back(ms * kMs);
  TGLForm& glForm = CreateScriptedForm();
  ASSERT_TRUE(glForm.Running);
  RunOptions options;
  options.Frames = 1 + static_cast<long long>(frameMs.size());
  options.Results = folder.filePath("run.json").toStdString();
  TimedRun run(glForm.Rules, options);
  // The driver's names, read while a frame's context is current.
  QString renderer, version;
  QObject::connect(&glForm, &TGLForm::FramePresented, [&] {
    if (!renderer.isEmpty())
      return;
    renderer = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    version = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  });
  ASSERT_EQ(RunToItsEnd(run), 0) << run.Failure();

  const QJsonObject json = ReadJson(QString::fromStdString(options.Results));
  ASSERT_FALSE(json.isEmpty());
  ASSERT_FALSE(renderer.isEmpty());
  // 100 frames measured; sorted, the 99th is 40 ms, and the slowest 1 % is
  // the one frame of 50 ms.
  const double seconds = (96 * 10 + 20 + 30 + 40 + 50) / 1000.0;
  const ClientLayout layout = glForm.Layout();
  struct Field {
    const char* name;
    QJsonValue expected;
  };
  const Field fields[] = {
      {"frames", 100},
      {"seconds", seconds},
      {"frame_time_ms.mean", 1000 * seconds / 100},
      {"frame_time_ms.median", 10.0},
      {"frame_time_ms.p99", 40.0},
      {"fps.mean", 100 / seconds},
      {"fps.one_percent_low", 20.0},
      {"renderer", renderer},
      {"gl_version", version},
      {"window.width", 800},
      {"window.height", 680},
      {"window.device_width", int(std::lround(800 * glForm.devicePixelRatio()))},
      // The whole client: the image and the panels' strip below it.
      {"window.device_height", layout.VisibleHeight() + layout.Strip},
      {"swap_interval", 0},
      {"swap_controlled", glForm.SwapControlled()},
  };
  std::set<std::string> named;
  for (const Field& field : fields) {
    SCOPED_TRACE(field.name);
    named.insert(field.name);
    const QJsonValue value = ValueAt(json, field.name);
    ASSERT_EQ(value.type(), field.expected.type());
    if (value.isDouble())
      EXPECT_NEAR(value.toDouble(), field.expected.toDouble(), 5e-4);
    else
      EXPECT_EQ(value, field.expected);
  }
  EXPECT_EQ(layout.VisibleHeight() + layout.Strip, std::lround(680 * glForm.devicePixelRatio()));
  // No key more or less than the test names, and the documentation names
  // the same ones.
  EXPECT_EQ(KeysOf(json), named);
  QFile doc(QStringLiteral(NUBIVENT_DATA_DIR "/../docs/report.md"));
  ASSERT_TRUE(doc.open(QIODevice::ReadOnly | QIODevice::Text));
  std::set<std::string> documented;
  const QRegularExpression row(QStringLiteral("^\\| `([a-z0-9_.]+)` \\|"));
  for (const QString& line : QString::fromUtf8(doc.readAll()).split('\n'))
    if (const QRegularExpressionMatch match = row.match(line); match.hasMatch())
      documented.insert(match.captured(1).toStdString());
  EXPECT_EQ(documented, named);
}

// A run of a given length in seconds counts the frames until their times
// add up to it; the frame drawn after it for the screenshot is not one of
// them. Frames of 1/64 s add up exactly: five make 0.078125 s.
TEST_F(TimedRunTest, ASecondsRunCountsItsFramesAndNotTheScreenshotsOne)
{
  scripted.steps = {0, 500 * kMs, ScriptedClock::kTicksPerSecond / 64};
  TGLForm& glForm = CreateScriptedForm();
  RunOptions options;
  options.Seconds = 5.0 / 64;
  options.Results = folder.filePath("run.json").toStdString();
  options.Screenshot = folder.filePath("shot.png").toStdString();
  TimedRun run(glForm.Rules, options);
  std::uint64_t presented = 0;
  QObject::connect(&glForm, &TGLForm::FramePresented, [&presented] { ++presented; });
  ASSERT_EQ(RunToItsEnd(run), 0) << run.Failure();

  const QJsonObject json = ReadJson(QString::fromStdString(options.Results));
  EXPECT_EQ(json["frames"].toInt(), 5);
  EXPECT_DOUBLE_EQ(json["seconds"].toDouble(), 5.0 / 64);
  // The first frame, five counted and the one kept for the picture.
  EXPECT_EQ(presented, 7u);
  const QImage shot(QString::fromStdString(options.Screenshot));
  EXPECT_EQ(shot.size(), QSize(glForm.Layout().Width, glForm.Layout().VisibleHeight()));
}

// Hidden after its first frames (unmapped on X11, as a window manager does
// for a minimised window or another workspace; minimised on Wayland, where
// the compositor then stops the frame callbacks), the run draws on and ends
// by itself, with its report: it is never shown again.
TEST_F(TimedRunTest, ARunHiddenAfterItsFirstFramesEndsByItselfWithItsReport)
{
  for (const bool bySeconds : {true, false}) {
    SCOPED_TRACE(bySeconds ? "--seconds 1" : "--frames 60");
    [&] {
      scripted = ScriptedClock();
      scripted.steps = {0, 100 * kMs, 20 * kMs};
      TGLForm& glForm = CreateScriptedForm();
      RunOptions options;
      if (bySeconds)
        options.Seconds = 1.0;
      else
        options.Frames = 60;
      options.Results = folder.filePath("hidden.json").toStdString();
      TimedRun run(glForm.Rules, options);
      int presented = 0;
      int presentedHidden = 0;
      QObject::connect(&glForm, &TGLForm::FramePresented, &glForm, [&] {
        ++presented;
        if (presented > 5 && !glForm.isExposed())
          ++presentedHidden;
        if (presented != 5)
          return;
        if (OnX11())
          QProcess::execute("xdotool", {"windowunmap", "--sync", QString::number(glForm.winId())});
        else
          glForm.showMinimized();
      });
      EXPECT_EQ(RunToItsEnd(run), 0) << run.Failure();
      EXPECT_GT(presentedHidden, 0) << "no frame was drawn while the window was hidden";
      // 20 ms frames: 50 add up to the second; 59 follow the first.
      EXPECT_EQ(ReadJson(QString::fromStdString(options.Results))["frames"].toInt(),
                bySeconds ? 50 : 59);
      form.reset();
    }();
  }
}

// A window the window system never shows (a compositor that never maps
// it, a locked screen) must not keep the script that started the run
// waiting: the run ends with a line that says so, and status 1.
TEST_F(TimedRunTest, ARunWhoseWindowIsNeverShownEndsWithALine)
{
  TGLForm& glForm = CreateScriptedForm();
  RunOptions options;
  options.Frames = 5;
  options.Screenshot = folder.filePath("never.png").toStdString();
  TimedRun run(glForm.Rules, options, 300);
  // Never shown, nothing exposes it; and closing a window that was never
  // shown ends no event loop by itself.
  QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });
  QObject::connect(&glForm, &TGLForm::FramePresented, [] { ADD_FAILURE() << "a frame was drawn"; });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!run.Failure().empty())
      QCoreApplication::exit(0);
  });
  watch.start(20);
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(run.Finish(0), 1);
  EXPECT_TRUE(run.Failure().starts_with("nubivent: the window was never shown")) << run.Failure();
  EXPECT_EQ(std::count(run.Failure().begin(), run.Failure().end(), '\n'), 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(options.Screenshot)));
}
