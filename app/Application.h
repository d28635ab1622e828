#pragma once
// The application object: title, executable folder, terminate request and the
// handler that reports exceptions escaping from our code.
#include <exception>
#include <functional>
#include <string>

class ApplicationObject {
public:
  static constexpr const char* kTitle = "Nubivent Demo";

  // The folder that holds the executable; tests may point it elsewhere.
  std::string ExeDir() const;
  void SetExeDirOverride(std::string dir) { exeDirOverride = std::move(dir); }

  // Asks the host's message loop to end; a request made before the loop
  // starts keeps it from starting at all.
  void Terminate();
  bool Terminated() const { return terminated; }
  // How the host that runs the demo ends its message loop; empty when it goes.
  void SetHostQuit(std::function<void()> quit) { hostQuit = std::move(quit); }

  // Reports an exception in a modal error box captioned with the title.
  void HandleException(std::exception_ptr error) const;
  // Every entry from a host's toolkit or system into our code goes through
  // here, so that no exception crosses one of their frames: one that escapes
  // the action is reported as HandleException reports it, and the host's
  // loop goes on.
  template <typename Action> void Guarded(Action&& action) const
  {
    try {
      action();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }

private:
  std::string exeDirOverride;
  bool terminated = false;
  std::function<void()> hostQuit;
};

ApplicationObject& Application();

// The text HandleException shows: a full stop is added when the last
// character sorts after ".".
std::string ExceptionBoxText(const std::string& message);
