#pragma once
// The error types that start-up raises, with the texts the user is shown.
#include <stdexcept>
#include <string>

// A failed call into the window system or the OS. Its code is the system's
// own error number: errno on Linux, GetLastError's on Windows.
class EOSError : public std::runtime_error {
public:
  // code 0 means the platform reported no error number.
  explicit EOSError(int code);
  int ErrorCode() const { return errorCode; }

private:
  int errorCode;
};

// A failed file or directory operation; code is the system's error number
// (as for EOSError), or kEndOfFile.
class EInOutError : public std::runtime_error {
public:
  static constexpr int kEndOfFile = 100;
  explicit EInOutError(int code);
  int ErrorCode() const { return errorCode; }

private:
  int errorCode;
};

// The system's words for one of its error numbers.
std::string SystemErrorText(int code);
std::string OSErrorMessage(int code);
std::string InOutErrorMessage(int code);
