#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <QCoreApplication>

#include <optional>

ApplicationObject& Application()
{
  static ApplicationObject application;
  return application;
}

std::string ApplicationObject::ExeDir() const
{
  if (!exeDirOverride.empty())
    return exeDirOverride;
  // The kernel's record keeps the folder's bytes as they are; Qt's answer has
  // been through a text encoding, which replaces whatever is not valid in it.
  if (std::optional<std::string> folder = RunningExecutableFolder())
    return *std::move(folder);
  return QCoreApplication::applicationDirPath().toStdString();
}

void ApplicationObject::Terminate()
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

void ApplicationObject::HandleException(std::exception_ptr error) const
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
