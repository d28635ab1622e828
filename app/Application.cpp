#include "app/Application.h"

#include "core/Dialogs.h"
#include "os/Files.h"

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
  // The system's record keeps the folder's bytes as they are, where a
  // toolkit's answer has been through a text encoding, which replaces
  // whatever is not valid in it. Without a record, the data files are looked
  // for where the program was started.
  if (std::optional<std::string> folder = RunningExecutableFolder())
    return *std::move(folder);
  return ".";
}

void ApplicationObject::Terminate()
{
  terminated = true;
  if (hostQuit)
    hostQuit();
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
