#pragma once
// The native window OpenGL draws into. It never keeps the keyboard: key
// events go on to the form, so the keys work after a click on the image.
#include <QWindow>

class QWidget;

class TGLWindow : public QWindow {
  Q_OBJECT
public:
  explicit TGLWindow(QWidget* keyTarget);

signals:
  void exposed();

protected:
  void exposeEvent(QExposeEvent* event) override;
  bool event(QEvent* event) override;

private:
  QWidget* keyTarget;
};
