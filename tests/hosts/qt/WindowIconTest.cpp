// The real program's window icon, as the X server holds it for window
// managers and task bars.
#include "tests/hosts/qt/FormHarness.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace {

struct Argb {
  int a, r, g, b;
};

// One picture of _NET_WM_ICON: side x side pixels, rows top first.
struct IconImage {
  int side = 0;
  std::vector<std::uint32_t> pixels;

  // The pixel that holds the point (x, y) of the icon's 128-unit drawing.
  Argb At(double x, double y) const
  {
    const int column = int(x * side / 128.0), row = int(y * side / 128.0);
    const std::uint32_t p = pixels[std::size_t(row) * std::size_t(side) + std::size_t(column)];
    return {int(p >> 24), int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
  }
};

// The window's _NET_WM_ICON, as xprop reads it: width, height and that many
// ARGB pixels, for each picture in turn. Empty where there is none.
std::map<int, IconImage> iconOf(const QString& window, std::string& failure)
{
  QProcess xprop;
  xprop.start("xprop", {"-len", "100000000", "-id", window, "-notype", "-f", "_NET_WM_ICON", "32c",
                        "=$0+\\n", "_NET_WM_ICON"});
  if (!xprop.waitForFinished(20000) || xprop.exitCode() != 0) {
    failure = "xprop failed";
    return {};
  }
  const QString output = QString::fromLatin1(xprop.readAllStandardOutput());
  const qsizetype equals = output.indexOf('=');
  if (equals < 0) {
    failure = "no icon: " + output.toStdString();
    return {};
  }
  std::vector<std::uint32_t> values;
  for (const QString& field : output.mid(equals + 1).split(',', Qt::SkipEmptyParts))
    values.push_back(field.trimmed().toUInt());
  std::map<int, IconImage> icons;
  for (std::size_t at = 0; at + 2 <= values.size();) {
    const std::size_t width = values[at], height = values[at + 1];
    at += 2;
    if (width != height || width == 0 || at + width * height > values.size()) {
      failure = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " in a property of " + std::to_string(values.size()) + " values";
      return {};
    }
    IconImage& icon = icons[int(width)];
    icon.side = int(width);
    icon.pixels.assign(values.begin() + std::ptrdiff_t(at),
                       values.begin() + std::ptrdiff_t(at + width * height));
    at += width * height;
  }
  return icons;
}

::testing::AssertionResult near(const Argb& got, const Argb& want, int tolerance)
{
  if (std::abs(got.a - want.a) > tolerance || std::abs(got.r - want.r) > tolerance ||
      std::abs(got.g - want.g) > tolerance || std::abs(got.b - want.b) > tolerance)
    return ::testing::AssertionFailure()
           << "ARGB " << got.a << " " << got.r << " " << got.g << " " << got.b << ", expected "
           << want.a << " " << want.r << " " << want.g << " " << want.b;
  return ::testing::AssertionSuccess();
}

} // namespace

// Every size a window manager asks for is there, each the SVG's picture drawn
// at that size, and no SVG renderer was loaded to get them.
TEST(Executable, GivesItsWindowTheIconInEverySizeWithoutAnSvgRenderer)
{
  if (!qgetenv("WAYLAND_DISPLAY").isEmpty() || qgetenv("DISPLAY").isEmpty())
    GTEST_SKIP() << "the icon is read from an X server";
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  if (!PreloadWith("").empty())
    environment.insert("LD_PRELOAD", QString::fromStdString(PreloadWith("")));
  program.setProcessEnvironment(environment);
  program.start(QString::fromStdString(ProgramUnderTest()), QStringList{});
  ASSERT_TRUE(program.waitForStarted(10000));
  QProcess search;
  search.start("xdotool", {"search", "--sync", "--onlyvisible", "--name", "^ Nubivent Demo$"});
  ASSERT_TRUE(search.waitForFinished(30000) && search.exitCode() == 0) << "no window";
  const QString window = QString::fromLatin1(search.readAllStandardOutput()).split('\n').first();

  QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  EXPECT_FALSE(mapped.contains("libQt6Svg")) << "the SVG renderer was loaded";
  EXPECT_FALSE(mapped.contains("/imageformats/")) << "an image plugin was loaded";

  std::string failure;
  const std::map<int, IconImage> icons = iconOf(window, failure);
  program.terminate();
  program.waitForFinished(20000);
  ASSERT_TRUE(failure.empty()) << failure;
  std::set<int> sides;
  for (const auto& [side, icon] : icons)
    sides.insert(side);
  for (const int side : {16, 24, 32, 48, 64, 128, 256})
    EXPECT_TRUE(sides.count(side) == 1) << "no picture of " << side << " x " << side;

  // packaging/nubivent.svg, 128 units a side: a rounded square (corners of
  // 22 from 4 to 124) filled with a gradient from #4a6fa5 at its top to
  // #6680ae at its bottom, and a cloud whose middle puff (a circle of 24
  // around 68, 58) fades from white at 0.45, 0.35 of its box out to #e2e2e2
  // at 0.7 of its side.
  const auto sky = [](double y) {
    const double t = (y - 4) / 120;
    return Argb{255, int(std::lround(0x4a + t * (0x66 - 0x4a))),
                int(std::lround(0x6f + t * (0x80 - 0x6f))),
                int(std::lround(0xa5 + t * (0xae - 0xa5)))};
  };
  const double puffFrom = std::hypot(68 - (44 + 0.45 * 48), 58 - (34 + 0.35 * 48)) / (0.7 * 48);
  const int puff = int(std::lround(255 - puffFrom * (255 - 0xe2)));
  for (const auto& [side, icon] : icons) {
    SCOPED_TRACE(testing::Message() << side << " x " << side);
    EXPECT_EQ(icon.At(0, 0).a, 0) << "the corner outside the square";
    EXPECT_TRUE(near(icon.At(112, 20), sky(20), 4)) << "the sky at its top right";
    EXPECT_TRUE(near(icon.At(68, 58), {255, puff, puff, puff}, 6)) << "the cloud's middle";
  }
}
