#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>

TApplication& Application()
{
  static TApplication application;
  return application;
}

std::string TApplication::ExeDir() const
{
  if (!exeDirOverride.empty())
    return exeDirOverride;
  return QCoreApplication::applicationDirPath().toStdString();
}

void TApplication::Terminate()
{
  terminated = true;
  QCoreApplication::quit();
}

std::string ExceptionBoxText(const std::string& message)
{
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
    return message + ".";
  return message;
}

void TApplication::HandleException(std::exception_ptr error) const
{
  std::string message;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown exception";
  }
  ShowMessageBox(ExceptionBoxText(message), kTitle, MessageIcon::Error);
}
