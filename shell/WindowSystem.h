#pragma once
// Starting the toolkit's window system. Qt ends a program that cannot reach
// any window system with abort() and a hint to reinstall; while this guard
// lives, that ends instead with one line on standard error naming what was
// looked at, and status 1. Qt's other messages of that moment are held back
// and passed on once the window system is up.
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class WindowSystemStart {
public:
  static constexpr int kNoWindowSystemStatus = 1;

  WindowSystemStart();
  ~WindowSystemStart();
  WindowSystemStart(const WindowSystemStart&) = delete;
  WindowSystemStart& operator=(const WindowSystemStart&) = delete;

private:
  static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

  // Qt's message handler is one plain function for the whole process, so the
  // guard that is starting is found through here while it lives.
  static inline WindowSystemStart* active = nullptr;
  QtMessageHandler previous = nullptr;
  struct Held {
    QtMsgType type;
    QByteArray category;
    QString message;
  };
  std::vector<Held> held;
};

// The line the program prints when no window system can be reached.
QString NoWindowSystemMessage();
