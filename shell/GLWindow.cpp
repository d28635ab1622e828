/*
 * Turns a native OpenGL window's exposure into a signal and passes its key events to a widget.
 */
#include "shell/GLWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

TGLWindow::TGLWindow(QWidget* target) : keyTarget(target)
{
  setSurfaceType(QWindow::OpenGLSurface);
  setFlag(Qt::WindowDoesNotAcceptFocus);
}

void TGLWindow::exposeEvent(QExposeEvent*)
{
  // Qt also sends an expose event when the window becomes hidden.
  if (isExposed())
    emit exposed();
}

bool TGLWindow::event(QEvent* event)
{
  switch (event->type()) {
  case QEvent::KeyPress:
  case QEvent::KeyRelease:
  case QEvent::ShortcutOverride:
    // sendEvent delivers synchronously and takes no ownership, so the caller's event can be
    // forwarded as it is.
    QCoreApplication::sendEvent(keyTarget, event);
    return true;
  default:
    return QWindow::event(event);
  }
}
