#include "core/Errors.h"

#include <cstring>

std::string OSErrorMessage(int code)
{
  if (code == 0)
    return "A call to an OS function failed";
  return "System Error.  Code: " + std::to_string(code) + ".\n" + std::strerror(code);
}

std::string InOutErrorMessage(int code)
{
  if (code == EInOutError::kEndOfFile)
    return "Read beyond end of file";
  return "I/O error " + std::to_string(code) + ": " + std::strerror(code);
}

EOSError::EOSError(int code) : std::runtime_error(OSErrorMessage(code)), errorCode(code) {}

EInOutError::EInOutError(int code) : std::runtime_error(InOutErrorMessage(code)), errorCode(code) {}
