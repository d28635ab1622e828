// The real program with the settings users have: their locale, their
// desktop's colours, a terminal's Ctrl-C.
#include "tests/hosts/qt/FormHarness.h"

#include "frame/PanelInk.h"
#include "tests/fixtures/CommaLocale.h"

#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <string>

namespace {

struct Ended {
  int status = -1;
  QString out;
  QString err;
};

// The program run to its end with extra set in its environment.
Ended runToItsEnd(const QStringList& arguments, const QProcessEnvironment& extra)
{
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const QString& name : extra.keys())
    environment.insert(name, extra.value(name));
  if (!PreloadWith("").empty())
    environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith("")));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(ProgramUnderTest()), arguments);
  Ended ended;
  if (!program.waitForFinished(60000)) {
    program.kill();
    program.waitForFinished();
    ended.err = QStringLiteral("did not end within a minute");
    return ended;
  }
  ended.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
  ended.out = QString::fromLocal8Bit(program.readAllStandardOutput());
  ended.err = QString::fromLocal8Bit(program.readAllStandardError());
  return ended;
}

// xdotool's commands, within a bound; whether they did what they say.
bool xdotool(const QStringList& arguments)
{
  QProcess tool;
  tool.start("xdotool", arguments);
  if (!tool.waitForFinished(20000)) {
    tool.kill();
    tool.waitForFinished();
    return false;
  }
  return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

PanelColor colourOf(QRgb pixel)
{
  return PanelColor::FromRGB(std::uint8_t(qRed(pixel)), std::uint8_t(qGreen(pixel)),
                             std::uint8_t(qBlue(pixel)));
}

QPalette paletteOf(QColor window, QColor text)
{
  QPalette palette(window);
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  return palette;
}

// How a panel reads as the display shows it: the lowest contrast of its
// border's pixels with its colour, the highest of its caption's (the glyphs'
// smoothed edges lie between the ink and the fill, their cores are the ink).
struct Reading {
  double border = 21;
  double caption = 1;
};

Reading readPanel(const QImage& shown, const PixelRect& rect, int border, PanelColor fill)
{
  Reading reading;
  for (int y = rect.Y; y < rect.Y + rect.Height; ++y)
    for (int x = rect.X; x < rect.X + rect.Width; ++x) {
      const PanelColor pixel = colourOf(shown.pixel(x, y));
      const bool onBorder = y < rect.Y + border || y >= rect.Y + rect.Height - border ||
                            x < rect.X + border || x >= rect.X + rect.Width - border;
      if (onBorder)
        reading.border = std::min(reading.border, ContrastRatio(pixel, fill));
      else
        reading.caption = std::max(reading.caption, ContrastRatio(pixel, fill));
    }
  return reading;
}

class PanelInkTest : public FormTest {};

} // namespace

// The captions and the panels' borders read on every colour in every
// palette: the session's own (the default, or GTK's dark Adwaita where the
// session is started with it), a dark one, and the two high-contrast ones.
// Measured on the pixels the display shows.
TEST_F(PanelInkTest, CaptionsAndBordersReadOnEveryPanelInEveryPalette)
{
  TGLForm& glForm = MakeForm();
  if (qgetenv("QT_QPA_PLATFORMTHEME") == "gtk3" && qgetenv("GTK_THEME").endsWith(":dark")) {
    // Else the session's row would not be the dark theme's.
    ASSERT_LT(QGuiApplication::palette().color(QPalette::Window).lightness(), 128)
        << "GTK's dark theme did not reach the toolkit";
  }
  struct Palette {
    const char* name;
    QPalette palette;
  };
  const Palette palettes[] = {
      {"the session's", QGuiApplication::palette()},
      {"dark: Adwaita's colours", paletteOf(QColor(53, 53, 53), QColor(238, 238, 236))},
      {"high contrast, white on black", paletteOf(Qt::black, Qt::white)},
      {"high contrast, black on white", paletteOf(Qt::white, Qt::black)},
  };
  struct Colours {
    const char* name;
    PanelColor bak, col1, col2;
  };
  const Colours colourSets[] = {
      {"the start colours", PanelColor::FromRGB(102, 128, 174), PanelColor::FromRGB(226, 226, 226),
       PanelColor::FromRGB(255, 255, 225)},
      {"black, navy and yellow", PanelColor::FromRGB(0, 0, 0), PanelColor::FromRGB(0, 0, 128),
       PanelColor::FromRGB(255, 255, 0)},
      // #777777 lies where black and white read about as well.
      {"white, mid grey and green", PanelColor::FromRGB(255, 255, 255),
       PanelColor::FromRGB(0x77, 0x77, 0x77), PanelColor::FromRGB(0, 128, 0)},
  };
  for (const Palette& palette : palettes) {
    QGuiApplication::setPalette(palette.palette);
    for (const Colours& colours : colourSets) {
      SCOPED_TRACE(std::string(palette.name) + ", " + colours.name);
      glForm.BakPanel->SetColor(colours.bak);
      glForm.Col1Panel->SetColor(colours.col1);
      glForm.Col2Panel->SetColor(colours.col2);
      QCoreApplication::processEvents();
      DrawFrame();
      const QImage shown = Shown();
      const ClientLayout layout = glForm.Layout();
      for (const auto& [rect, fill, caption] :
           {std::tuple{layout.BakPanel, colours.bak, "Background"},
            std::tuple{layout.Col1Panel, colours.col1, "Colour 1"},
            std::tuple{layout.Col2Panel, colours.col2, "Colour 2"}}) {
        SCOPED_TRACE(caption);
        const Reading reading = readPanel(shown, rect, layout.Border, fill);
        EXPECT_GE(reading.border, kReadableContrast);
        EXPECT_GE(reading.caption, kReadableContrast);
      }
    }
  }
}

// In a locale with a decimal comma the report and the JSON still write
// numbers with a full stop (they are for programs), while the heads-up text
// shows the comma the user's locale has. The clock stands still, so every
// frame time is 0 and the report's whole text is known; the images are the
// same but for the two lines of the cloud scales.
TEST(UserLocale, TheReportAndTheJsonAreTheSameTheHeadsUpTextIsTheUsers)
{
  QTemporaryDir folder;
  QImage plain;
  for (const fixtures::UserLocale& locale : fixtures::UserLocales()) {
    SCOPED_TRACE(locale.Name);
    const QString name = QString::fromStdString(locale.Names[0]);
    const QString results = folder.filePath(name + ".json");
    const QString shot = folder.filePath(name + ".png");
    QProcessEnvironment environment;
    environment.insert("LC_ALL", name);
    const Ended ended = runToItsEnd({"--frozen-clock", "--frames", "20", "--benchmark", "--results",
                                     results, "--screenshot", shot},
                                    environment);
    ASSERT_EQ(ended.status, 0) << ended.err.toStdString();
    // A locale the system lacks falls back to C, and the row would prove
    // nothing: the C library warns of it through the toolkit.
    ASSERT_FALSE(ended.err.contains("locale")) << ended.err.toStdString();

    QFile file(results);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonObject json = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(json["frames"].toInt(), 19);
    const QJsonObject times = json["frame_time_ms"].toObject();
    const QJsonObject rates = json["fps"].toObject();
    for (const QJsonValue& zero : {json["seconds"], times["mean"], times["median"], times["p99"],
                                   rates["mean"], rates["one_percent_low"]}) {
      EXPECT_TRUE(zero.isDouble());
      EXPECT_EQ(zero.toDouble(-1), 0.0);
    }
    const QString expected =
        QStringLiteral(
            "frames: 19 in 0.00 s (the first frame, which takes in start-up, is left out)\n"
            "frame time: mean 0.00 ms, median 0.00 ms, 99th percentile 0.00 ms\n"
            "frame rate: mean 0.0 fps, 1 % low 0.0 fps\n"
            "renderer: %1, OpenGL %2\n"
            "window: 800 x 680 (800 x 680 device pixels), swap interval 0%3\n")
            .arg(json["renderer"].toString(), json["gl_version"].toString(),
                 json["swap_controlled"].toBool()
                     ? QString()
                     : QStringLiteral(" (the driver offers no swap control)"));
    EXPECT_EQ(ended.out.toStdString(), expected.toStdString());

    // The scales' lines lie from 47 to 78 units down the 480 of the text's
    // screen, which covers the 680 rows of the client.
    const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    if (plain.isNull()) {
      plain = image; // the C locale's, with full stops
      continue;
    }
    ASSERT_EQ(image.size(), plain.size());
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != plain.pixel(x, y)) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_GE(bottom, 0) << "the heads-up text shows no decimal comma";
    EXPECT_GE(top, 47 * 680 / 480);
    EXPECT_LE(bottom, 78 * 680 / 480 + 1);
  }
}

// Ctrl-C in the terminal (SIGINT) and the system's request to stop (SIGTERM)
// end a run as Escape does: the report printed, the JSON and the screenshot
// written, then the status a shell gives for the signal, 128 and its
// number. A plain run ends with the status alone. The signal is sent once the
// frame probe has seen ten frames presented.
TEST(EndRequest, ASignalEndsTheRunAsEscapeDoesWithItsReport)
{
  struct Case {
    const char* name;
    int signalNumber;
    int status;
    bool reported;
    bool dialogOpen; // the colour dialog, with its own loop, open meanwhile
  };
  const Case cases[] = {
      {"SIGINT, a long run with its report and files", SIGINT, 130, true, false},
      {"SIGTERM, the same", SIGTERM, 143, true, false},
      {"SIGTERM, a plain run", SIGTERM, 143, false, false},
      {"SIGTERM with the colour dialog open", SIGTERM, 143, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    [&] {
      QTemporaryDir folder;
      const QString results = folder.filePath("run.json");
      const QString shot = folder.filePath("shot.png");
      const QString probed = folder.filePath("probe.txt");
      QStringList arguments;
      if (c.reported)
        arguments = QStringList{"--frames", "100000000",    "--benchmark", "--results",
                                results,    "--screenshot", shot};
      QProcess program;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith(NUBIVENT_FRAME_PROBE)));
      environment.insert("NUBIVENT_PROBE_FRAMES", "10");
      environment.insert("NUBIVENT_PROBE_REPORT", probed);
      program.setProcessEnvironment(environment);
      program.start(QString::fromStdString(ProgramUnderTest()), arguments);
      ASSERT_TRUE(program.waitForStarted(10000));
      const auto tenFramesShown = [&] {
        QFile report(probed);
        return report.open(QIODevice::ReadOnly) && report.readAll().startsWith("frames 10 ");
      };
      if (!QTest::qWaitFor(tenFramesShown, 60000)) {
        program.kill();
        program.waitForFinished();
        FAIL() << "ten frames were not presented within a minute";
      }
      if (c.dialogOpen) {
        // A click on Colour 2, at its place in the form's design.
        ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "^ Nubivent Demo$",
                             "mousemove", "--window", "%1", "700", "660", "click", "1"}));
        ASSERT_TRUE(xdotool({"search", "--sync", "--onlyvisible", "--name", "Colour 2"}));
      }
      ASSERT_EQ(::kill(pid_t(program.processId()), c.signalNumber), 0);
      ASSERT_TRUE(program.waitForFinished(30000));
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the signal ended it";
      EXPECT_EQ(program.exitCode(), c.status);
      const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
      EXPECT_EQ(program.readAllStandardError(), QByteArray());
      if (!c.reported) {
        EXPECT_EQ(out, QString());
        return;
      }
      // At least the nine frames after the first, and the report of them.
      QFile file(results);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
      const int frames = json["frames"].toInt();
      EXPECT_GE(frames, 9);
      EXPECT_TRUE(out.startsWith(QStringLiteral("frames: %1 in ").arg(frames)))
          << out.toStdString();
      // The image area above the panels' strip, its corner the background.
      const QImage image(shot);
      ASSERT_EQ(image.size(), QSize(800, 600));
      EXPECT_TRUE(ColourAt(image, 5, 595, PanelColor::FromRGB(102, 128, 174)));
    }();
  }
}
