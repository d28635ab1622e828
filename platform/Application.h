#pragma once
// The application object: title, executable folder, terminate request and the
// handler that reports exceptions escaping from our code.
#include <exception>
#include <string>

class ApplicationObject {
public:
  static constexpr const char* kTitle = "Nubivent Demo";

  // The folder that holds the executable; tests may point it elsewhere.
  std::string ExeDir() const;
  void SetExeDirOverride(std::string dir) { exeDirOverride = std::move(dir); }

  // Asks the message loop to end; a request made before the loop starts
  // keeps it from starting at all.
  void Terminate();
  bool Terminated() const { return terminated; }

  // Reports an exception in a modal error box captioned with the title.
  void HandleException(std::exception_ptr error) const;

private:
  std::string exeDirOverride;
  bool terminated = false;
};

ApplicationObject& Application();

// The text HandleException shows: a full stop is added when the last
// character sorts after ".".
std::string ExceptionBoxText(const std::string& message);
