// What the display of this session shows as a whole, written to a binary
// PPM file: the X server's root window, or weston's output through its
// screenshooter (tests/hosts/qt/DisplayOutput.h). The image check runs it
// while a loop's window stands on screen, so that the frames are checked as
// the display shows them and not only as they were drawn.
//
//   bench_shoot FILE
#include "tests/hosts/qt/DisplayOutput.h"

#include <QCoreApplication>
#include <QImage>

#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
  if (argc != 2) {
    std::cerr << "usage: bench_shoot FILE\n";
    return 2;
  }
  const QCoreApplication application(argc, argv);
  std::string failure;
  const QImage output = ReadSessionOutput(failure);
  if (output.isNull()) {
    std::cerr << "bench_shoot: " << failure << '\n';
    return 1;
  }
  if (!output.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[1]), "PPM")) {
    std::cerr << "bench_shoot: cannot write " << argv[1] << '\n';
    return 1;
  }
  return 0;
}
