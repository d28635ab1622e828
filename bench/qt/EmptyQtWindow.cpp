// The toolkit's own floor for start-up and memory: a QApplication with one
// empty OpenGL window of the form's client size and pixel format, which
// clears and presents a single frame. Reports "presented_ns" (CLOCK_MONOTONIC)
// and "rss_kb" at that moment and quits.
#include <epoxy/gl.h>

#include "bench/BenchSupport.h"
#include "hosts/qt/SurfaceFormat.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QWindow>

#include <iostream>

namespace {

class EmptyGLWindow : public QWindow {
public:
  EmptyGLWindow()
  {
    setSurfaceType(QWindow::OpenGLSurface);
    setFormat(SurfaceFormat());
    resize(800, 680);
  }

protected:
  void exposeEvent(QExposeEvent*) override
  {
    if (!isExposed() || presented)
      return;
    if (!context.isValid()) {
      context.setFormat(requestedFormat());
      if (!context.create()) {
        std::cerr << "bench_empty_qt: cannot create a context\n";
        QCoreApplication::exit(1);
        return;
      }
    }
    context.makeCurrent(this);
    glClearColor(0.4f, 0.5f, 0.68f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context.swapBuffers(this);
    presented = true;
    std::cout << "presented_ns " << MonotonicNanoseconds() << "\nrss_kb " << ResidentKilobytes()
              << std::endl;
    QCoreApplication::quit();
  }

private:
  QOpenGLContext context;
  bool presented = false;
};

} // namespace

int main(int argc, char* argv[])
{
  QApplication application(argc, argv);
  EmptyGLWindow window;
  window.show();
  return QApplication::exec();
}
