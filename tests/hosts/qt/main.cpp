// The windowed tier: the real form in a QApplication, one case per process.
#include "tests/hosts/qt/FormHarness.h"
#include "hosts/qt/WindowSystem.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>
#include <memory>

int main(int argc, char* argv[])
{
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases needs no display.
  if (::testing::GTEST_FLAG(list_tests))
    return RUN_ALL_TESTS();
  // As the program's entry chooses who draws the title bar.
  const TitleBar chosen =
      ChooseTitleBar(QString(), QString::fromLocal8Bit(qgetenv("QT_QPA_PLATFORM")));
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Nubivent Demo"));
  FormTest::SessionTitleBar = TitleBarOnThePlatform(chosen, QGuiApplication::platformName());
  return RUN_ALL_TESTS();
}
